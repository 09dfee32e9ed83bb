#pragma once
// Paintbrush bitmaps that OLE-object columns keep behind a 78-byte OLE header: recognising
// them, and writing them out as plain bitmap files.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vumo {

constexpr size_t kOleBitmapHeaderSize = 78;
constexpr size_t kOleBitmapCopyBufferSize = 32768;

// Messages of the image operations, spelled as callers have always shown them.
inline constexpr const char* kImageCannotOpenFile = "failed to open file.";
inline constexpr const char* kImageCannotOpenTemporary = "failed to open temperary file.";
inline constexpr const char* kImageCannotWriteTemporary = "failed to write temperary file.";
inline constexpr const char* kImageOutOfMemory = "out of memory.";
inline constexpr const char* kImageCannotProcess = "failed to process olebmp.";

// True when the first 78 bytes, read as text with every byte outside 0x20..0x7E as ".",
// hold "Bitmap Image", "Paint.Picture" and "PBrush". Fewer than 78 bytes: false.
bool isWrappedBitmap(std::span<const uint8_t> bytes);

// Outcome of an image operation: its export's result and, on failure, the message.
struct ImageResult {
    int32_t result;
    const char* message = nullptr;
};

// Writes the bytes to the file (emptied first), without the header when they are a wrapped
// bitmap. 1 written; 0 with a message.
ImageResult saveBytesAsImage(std::span<const uint8_t> bytes, const std::string& path);

// Rewrites a file that holds a wrapped bitmap without its header, through a twin file named
// path + "2" that then replaces it. 1 done; 0 nothing to do (empty, not wrapped); -1 with a
// message, the file unchanged.
ImageResult stripOleBitmapFile(const std::string& path);

}  // namespace vumo
