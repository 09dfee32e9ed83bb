/*
 * Adapts the shared file writer to this layer by handing it a failure callback that throws Error,
 * and adds copying an existing file into the replacement.
 */
#include "file_writes.h"

#include <cstring>
#include <fstream>

#include "jet/error.h"

namespace jet {
namespace {

constexpr std::size_t kCopyPiece = 1 << 20;

[[noreturn]] void raiseWriteFailure(const automation::FileWriteFailure& failure) {
    const bool replacing = failure.step == automation::FileWriteStep::Replacing;
    throw Error(std::string(replacing ? "cannot replace " : "cannot write ") + failure.path + ": " +
                std::strerror(failure.error));
}

}  // namespace

FileReplacement::FileReplacement(std::string path)
    : automation::FileReplacement(std::move(path), 0666, &raiseWriteFailure) {}

void FileReplacement::writeCopyOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::string piece(kCopyPiece, '\0');
    // The last read usually fails for being short yet still delivers bytes, hence the gcount()
    // test: 2.5 MiB arrives as two full pieces and one half piece.
    while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0)
        write(std::string_view(piece.data(), static_cast<size_t>(in.gcount())));
    if (in.bad()) throw Error("cannot read " + path);
}

}  // namespace jet
