// Exports of OLE-wrapped bitmaps and image files.

#include <cstdint>
#include <span>
#include <string>

#include "export_guard.h"
#include "ole_bitmap.h"
#include "text_copy.h"
#include "vumo/vumo.h"

using namespace vumo;

namespace {

// The room the callers give a message.
constexpr int64_t kMessageSize = 256;

// An outcome without a message leaves the caller's text as it was, so only the result tells
// success from failure.
int32_t reportImageResult(const ImageResult& outcome, char* message) {
    if (outcome.message != nullptr) copyBounded(message, outcome.message, kMessageSize);
    return outcome.result;
}

}  // namespace

extern "C" {

// No length is passed, so the caller must provide at least kOleBitmapHeaderSize readable bytes.
int32_t IsOleBmp(const uint8_t* bytes) {
    if (bytes == nullptr) return 0;
    return isWrappedBitmap(std::span<const uint8_t>(bytes, kOleBitmapHeaderSize)) ? 1 : 0;
}

// Failure is 0 here, while OleBmpToBmp uses -1.
int32_t SaveBytesAsImage(const uint8_t* bytes, int32_t count, const char* path, char* message) {
    return guardExportWith(
        [&] {
            // Must precede the cast to size_t below, which would turn a negative count into a huge
            // length. Null bytes with a count of 0 pass on as an empty span.
            if (count < 0 || (bytes == nullptr && count > 0))
                return reportImageResult({0, kImageCannotWriteTemporary}, message);
            if (path == nullptr) return reportImageResult({0, kImageCannotOpenTemporary}, message);
            const std::span<const uint8_t> value(bytes, static_cast<size_t>(count));
            return reportImageResult(saveBytesAsImage(value, path), message);
        },
        [&](const VumoError*) {
            // Anything thrown gets the same message as a bad count, so the caller always finds a
            // reason next to the 0.
            return reportImageResult({0, kImageCannotWriteTemporary}, message);
        });
}

int32_t OleBmpToBmp(const char* path, char* message) {
    return guardExportWith(
        [&] {
            // Checked here because the path goes on as it is, without textOrEmpty.
            if (path == nullptr) return reportImageResult({-1, kImageCannotOpenFile}, message);
            return reportImageResult(stripOleBitmapFile(path), message);
        },
        [&](const VumoError*) {
            return reportImageResult({-1, kImageCannotProcess}, message);
        });
}

}  // extern "C"
