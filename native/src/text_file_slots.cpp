/*
 * Writes text files, either through a table that keeps them open between calls or in a single
 * call. open claims a free slot, and writeLine and close find it again by its path; each holds the
 * table's mutex throughout, disk work included. writeStringToFile shares the opening and writing
 * helpers but uses neither table nor mutex.
 */
#include "text_file_slots.h"

#include "automation/vb_text.h"
#include "text_copy.h"
#include "vumo_error.h"

namespace vumo {
namespace {

// The file is created first because fopen would create a missing one with default permissions.
// Binary mode keeps CR LF as written, where text mode on Windows would add another CR.
CFile openTextOutput(std::string_view path, bool truncate) {
    createOwnerOnlyFile(std::string(path));
    CFile file = openCFile(std::string(path), truncate ? "wb" : "ab");
    if (!file) raiseError(ErrorCode::CannotOpenFile, path);
    return file;
}

// Writes all bytes; false when the file reported an error.
bool writeAll(std::FILE* file, std::string_view text) {
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file) != text.size()) return false;
    return std::ferror(file) == 0;
}

}  // namespace

void TextFileSlotTable::open(std::string_view path, bool overwrite) {
    const std::lock_guard lock(mutex_);
    TextFileSlot* freeSlot = nullptr;
    for (TextFileSlot& slot : slots_) {
        if (slot.isFree()) {
            freeSlot = &slot;
            break;
        }
    }
    if (freeSlot == nullptr) raiseError(ErrorCode::TooManyFiles);
    // An empty name marks a free slot, so an empty path can never be found again.
    if (path.empty()) raiseError(ErrorCode::CannotOpenFile, path);
    freeSlot->file = openTextOutput(path, overwrite);
    // The name marks the slot as taken, so it is set only once the file is open; a failed opening
    // leaves the slot free.
    freeSlot->name = std::string(path);
    freeSlot->errorCount = 0;
}

void TextFileSlotTable::writeLine(std::string_view path, std::string_view text) {
    const std::lock_guard lock(mutex_);
    TextFileSlot* slot = findOpen(path);
    if (slot == nullptr) raiseError(ErrorCode::FileNotOpened, path);
    // each line reaches the file at once: these files are logs, read while the program runs
    // and after it is killed
    if (!writeAll(slot->file.get(), text) || !writeAll(slot->file.get(), "\r\n") ||
        std::fflush(slot->file.get()) != 0) {
        ++slot->errorCount;
        // The stream's error flag stays set until cleared, and writeAll would then report every
        // later line as failed.
        std::clearerr(slot->file.get());
        raiseError(ErrorCode::CannotWriteFile, path);
    }
}

void TextFileSlotTable::close(std::string_view path) {
    const std::lock_guard lock(mutex_);
    TextFileSlot* slot = findOpen(path);
    if (slot == nullptr) raiseError(ErrorCode::FileNotOpened, path);
    // The outcome is held back until the slot is reset, as raising at once would leave it taken.
    const bool closed = closeCFile(slot->file);
    *slot = TextFileSlot{};
    if (!closed) raiseError(ErrorCode::CannotCloseFile, path);
}

TextFileSlot* TextFileSlotTable::findOpen(std::string_view path) {
    if (path.empty()) return nullptr;
    for (TextFileSlot& slot : slots_) {
        if (!slot.isFree() && automation::equalsNoCase(slot.name, path)) return &slot;
    }
    return nullptr;
}

TextFileSlotTable& textFileSlots() {
    static TextFileSlotTable table;
    return table;
}

void writeStringToFile(std::string_view path, std::string_view text, bool truncate) {
    CFile file = openTextOutput(path, truncate);
    const bool written = writeAll(file.get(), text);
    // The file is closed before either error is raised, and a failed write is reported ahead of a
    // failed close.
    const bool closed = closeCFile(file);
    if (!written) raiseError(ErrorCode::CannotWriteFile, path);
    if (!closed) raiseError(ErrorCode::CannotCloseFile, path);
}

}  // namespace vumo
