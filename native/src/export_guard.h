#pragma once
// The frame around every export that raises inside: no exception ever crosses the C boundary.

#include <cstdint>
#include <utility>

#include "vumo_error.h"

namespace vumo {

// Runs the export's work; a VumoError becomes its code, any other failure -15.
template <typename Work>
int32_t guardExport(Work&& work) noexcept {
    try {
        return std::forward<Work>(work)();
    } catch (const VumoError& error) {
        return error.code();
    } catch (...) {
        return codeValue(ErrorCode::Internal);
    }
}

// Runs the export's work; any failure at all, VumoError included, becomes failureCode.
template <typename Work>
int32_t guardExportAs(ErrorCode failureCode, Work&& work) noexcept {
    try {
        return std::forward<Work>(work)();
    } catch (...) {
        return codeValue(failureCode);
    }
}

}  // namespace vumo
