#pragma once
// Text files that stay open between calls, known to callers by their paths: a process-wide
// table of 20 slots that any thread may use. Files still open when the library is unloaded
// are closed then.

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "c_file.h"

namespace vumo {

constexpr size_t kTextFileSlots = 20;

struct TextFileSlot {
    std::string name;  // the path the file was opened with; empty: the slot is free
    CFile file;
    int32_t errorCount = 0;

    bool isFree() const { return name.empty(); }
};

// A failure raises its error code with the path as the code's argument.
class TextFileSlotTable {
public:
    // Opens the file in the first free slot: emptied first when overwrite, else appended to.
    void open(std::string_view path, bool overwrite);
    // Writes the text and CR LF to the file opened under the path (letter case aside).
    void writeLine(std::string_view path, std::string_view text);
    // Closes that file; its slot is free afterwards even when the close fails.
    void close(std::string_view path);

private:
    TextFileSlot* findOpen(std::string_view path);

    std::mutex mutex_;  // guards slots_: a file's line is written whole before another call
    std::array<TextFileSlot, kTextFileSlots> slots_;
};

TextFileSlotTable& textFileSlots();

// Writes the text as it is to a file in one call: emptied first when truncate, else appended.
// The file is closed in every case; a failure raises its code with the path.
void writeStringToFile(std::string_view path, std::string_view text, bool truncate);

}  // namespace vumo
