#pragma once
// The ok-record and bad-record files: while a caller keeps them open, the transfers list the
// rows they wrote (ok) and the rows they could not write (bad) as persisted-recordset XML,
// with the fields the caller chose.

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "row_batch.h"

namespace vumo {

class RecordFile {
public:
    enum class Rows { Written, Failed };
    explicit RecordFile(Rows rows) : rows_(rows) {}

    // 0 open with the fields of the list; -1 when the file cannot be created (closed) or the
    // list holds no name (open, with all columns).
    int32_t open(const std::string& path, std::string_view fieldList);
    void close();
    bool isOpen() const { return file_.is_open(); }

    // The document head; raises -12 for a column type without a data-type line.
    void writeHeader(std::span<const ColumnDescription> columns);
    // One row line for each row of the batch that this file lists.
    void writeRows(const RowBatch& batch);
    void writeFooter();

private:
    Rows rows_;
    std::ofstream file_;
    std::vector<std::string> fields_;
};

RecordFile& okRecordFile();
RecordFile& badRecordFile();

// After each batch: its failed rows into the log and the bad-record file, its written rows
// into the ok-record file. The number of written rows.
int32_t recordBatch(const RowBatch& batch);
// Heads before the first batch, document ends after the last.
void writeRecordHeaders(std::span<const ColumnDescription> columns);
void writeRecordFooters();

// A value as an attribute: single quotes unless it holds one; markup, ampersands and line
// breaks escaped so that the value reads back as it was.
std::string recordAttribute(std::string_view name, std::string_view value);

}  // namespace vumo
