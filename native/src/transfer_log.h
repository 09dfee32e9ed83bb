#pragma once
// The library's one log file: callers write their own lines into it, and the transfers add
// one line for every row they could not write, made of that row's values in the log fields.
// Each line reaches the file when it is written, so that a process killed afterwards leaves
// it in the log; closing the log also has it put on disk.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "c_file.h"
#include "field_list.h"
#include "row_batch.h"

namespace vumo {

class TransferLog {
public:
    // Creates (empties) the file; a log open before is closed first, losing head and fields.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }

    // 0 written, -1 no log open, -2 the file reports a write error.
    int32_t writeLine(std::string_view text, bool withHead);

    // Clears the head; stores the new one only when a log is open (false otherwise).
    bool setHead(std::string_view head);
    // Replaces the field list; false when it holds no name (all columns are logged then).
    bool setFields(std::string_view list);

    // Writes one line per failed row of the batch: its values, then the destination's reason
    // for refusing it when there is one. The number of written rows.
    int32_t logFailedRows(const RowBatch& batch);

    // The columns the lines show; none when no log is open.
    std::vector<ChosenColumn> shownColumns(std::span<const ColumnDescription> columns) const;

private:
    CFile file_;
    std::string head_;
    std::vector<std::string> fields_;
};

TransferLog& transferLog();

// The log, the record files and the progress callbacks belong to the process and are shared by
// every transfer: a transfer holds this lock while it runs, and each export on them while it
// works, so that one transfer's lines and record documents never mix with another's. It is
// taken after the work locks of connections, never before one.
std::recursive_mutex& recordingMutex();

}  // namespace vumo
