#pragma once
// The ok-record and bad-record files: while a caller keeps them open, the transfers list the
// rows they wrote (ok) and the rows they could not write (bad) as persisted-recordset XML,
// with the fields the caller chose. Every value reads back as the source held it: a NULL
// has no attribute, an empty text an empty one.

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "field_list.h"
#include "row_batch.h"

namespace vumo {

class RecordFile {
public:
    enum class Rows { Written, Failed };
    explicit RecordFile(Rows rows) : rows_(rows) {}

    // 0 open with the fields of the list; -1 when the file cannot be created (closed) or the
    // list holds no name (open, with all columns).
    int32_t open(const std::string& path, std::string_view fieldList);
    // Ends a document that a transfer left open (one that failed), so that the file stays
    // readable, and closes the file.
    void close();
    bool isOpen() const { return file_.is_open(); }

    // The columns this file shows; none when it is closed.
    std::vector<ChosenColumn> shownColumns(std::span<const ColumnDescription> columns) const;

    // The document head, written whole or not at all; raises -12 for a column type without a
    // data-type line.
    void writeHeader(std::span<const ColumnDescription> columns);
    // One row line for each row of the batch that this file lists.
    void writeRows(const RowBatch& batch);
    void writeFooter();

private:
    Rows rows_;
    std::ofstream file_;
    std::vector<std::string> fields_;
    // Set by the head of the document being written: the columns shown and their attribute names.
    bool inDocument_ = false;
    std::vector<ChosenColumn> chosen_;
    std::vector<std::string> attributeNames_;
};

RecordFile& okRecordFile();
RecordFile& badRecordFile();

// After each batch: its failed rows into the log and the bad-record file, its written rows
// into the ok-record file. The number of written rows.
int32_t recordBatch(const RowBatch& batch);
// Heads before the first batch, document ends after the last.
void writeRecordHeaders(std::span<const ColumnDescription> columns);
void writeRecordFooters();

// Whether the log or an open record file shows the column, so that the row path keeps its
// long values for them.
std::vector<bool> recordedColumns(std::span<const ColumnDescription> columns);

// A value as an attribute: single quotes unless it holds one; markup, ampersands and line
// breaks escaped so that the value reads back as it was.
std::string recordAttribute(std::string_view name, std::string_view value);

}  // namespace vumo
