#include "ole_bitmap.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <new>
#include <string_view>
#include <vector>

#include "c_file.h"

namespace vumo {
namespace {

bool isPrintable(uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

// The file's length, the position back at its start; -1 when it cannot be told (a folder
// opens for reading but has none).
long fileLength(std::FILE* file) {
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || S_ISDIR(status.st_mode)) return -1;
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long length = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
    return length;
}

// Copies the rest of source to target through one buffer; false on a read or write error.
bool copyRest(std::FILE* source, std::FILE* target, std::vector<char>& buffer) {
    for (;;) {
        const size_t read = std::fread(buffer.data(), 1, buffer.size(), source);
        if (read == 0) return std::ferror(source) == 0;
        if (std::fwrite(buffer.data(), 1, read, target) != read) return false;
    }
}

ImageResult failedToProcess(const std::string& temporary) {
    std::remove(temporary.c_str());
    return {-1, kImageCannotProcess};
}

}  // namespace

bool isWrappedBitmap(std::span<const uint8_t> bytes) {
    if (bytes.size() < kOleBitmapHeaderSize) return false;
    std::array<char, kOleBitmapHeaderSize> header;
    std::transform(bytes.begin(), bytes.begin() + kOleBitmapHeaderSize, header.begin(),
                   [](uint8_t byte) { return isPrintable(byte) ? static_cast<char>(byte) : '.'; });
    const std::string_view text(header.data(), header.size());
    return text.find("Bitmap Image") != std::string_view::npos &&
           text.find("Paint.Picture") != std::string_view::npos && text.find("PBrush") != std::string_view::npos;
}

ImageResult saveBytesAsImage(std::span<const uint8_t> bytes, const std::string& path) {
    const std::span<const uint8_t> image = isWrappedBitmap(bytes) ? bytes.subspan(kOleBitmapHeaderSize) : bytes;
    CFile file = openCFile(path, "wb");
    if (!file) return {0, kImageCannotOpenTemporary};
    const bool written = image.empty() || std::fwrite(image.data(), 1, image.size(), file.get()) == image.size();
    const bool closed = closeCFile(file);
    if (!written || !closed) return {0, kImageCannotWriteTemporary};
    return {1};
}

ImageResult stripOleBitmapFile(const std::string& path) {
    CFile source = openCFile(path, "rb");
    if (!source) return {-1, kImageCannotOpenFile};
    const long length = fileLength(source.get());
    if (length < 0) return {-1, kImageCannotOpenFile};
    if (length == 0) return {0};

    std::array<uint8_t, kOleBitmapHeaderSize> header{};
    const size_t headerRead = std::fread(header.data(), 1, header.size(), source.get());
    if (!isWrappedBitmap(std::span<const uint8_t>(header.data(), headerRead))) return {0};

    // "x" refuses to take over a file of the user's that happens to bear the twin's name.
    const std::string temporary = path + "2";
    CFile target = openCFile(temporary, "wbx");
    if (!target) return {-1, kImageCannotOpenTemporary};

    std::vector<char> buffer;
    try {
        const size_t rest = static_cast<size_t>(length) - kOleBitmapHeaderSize;
        buffer.resize(std::clamp(rest, size_t{1}, kOleBitmapCopyBufferSize));
    } catch (const std::bad_alloc&) {
        target.reset();
        std::remove(temporary.c_str());
        return {-1, kImageOutOfMemory};
    }
    const bool copied = copyRest(source.get(), target.get(), buffer);
    const bool closed = closeCFile(target);
    source.reset();
    if (!copied || !closed) return failedToProcess(temporary);
    // Renaming over the file replaces it in one step: it is never missing, and it stays as it
    // was when the rename fails.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) return failedToProcess(temporary);
    return {1};
}

}  // namespace vumo
