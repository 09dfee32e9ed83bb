#pragma once
// The frame around every export that raises inside: no exception ever crosses the C boundary.
// Only the exports that merely compute on their arguments or store one (DebugPrint, Mimiz,
// PointerToLong, IsOleBmp, VumoSetCancelCheck) run without it.

#include <cstdint>
#include <utility>

#include "vumo_error.h"

namespace vumo {

// The one frame of every export: runs the export's work, and any exception becomes what
// failed(error) gives, error being the VumoError raised or null for any other failure.
// failed must not raise.
template <typename Work, typename Failed>
int32_t guardExportWith(Work&& work, Failed&& failed) noexcept {
    try {
        return std::forward<Work>(work)();
    } catch (const VumoError& error) {
        return failed(&error);
    } catch (...) {  // nothing may cross the C boundary
        return failed(nullptr);
    }
}

// Runs the export's work; a VumoError becomes its code, any other failure -15.
template <typename Work>
int32_t guardExport(Work&& work) noexcept {
    return guardExportWith(std::forward<Work>(work), [](const VumoError* error) {
        return error ? error->code() : codeValue(ErrorCode::Internal);
    });
}

// Runs the export's work; any failure at all, VumoError included, gives failureResult: for the
// exports whose failure is a plain answer ("no", "not done") rather than an error code.
template <typename Work>
int32_t guardExportOr(int32_t failureResult, Work&& work) noexcept {
    return guardExportWith(std::forward<Work>(work), [failureResult](const VumoError*) { return failureResult; });
}

// Runs the export's work; any failure at all, VumoError included, becomes failureCode.
template <typename Work>
int32_t guardExportAs(ErrorCode failureCode, Work&& work) noexcept {
    return guardExportOr(codeValue(failureCode), std::forward<Work>(work));
}

}  // namespace vumo
