/*
 * Writes the rows of a transfer as recordset documents into two process-wide files, one for
 * written rows and one for refused rows. Opening a file fixes its field list; each head then picks
 * the columns and attribute names that the row lines use until the document ends. Batches go to
 * the log and to both files, and a closed file takes nothing. One open file can hold several
 * documents, one after another.
 */
#include "record_files.h"

#include <sstream>

#include "ado/xml_rowset_names.h"
#include "ado/xml_rowset_text.h"
#include "automation/vb_text.h"
#include "bound_value_text.h"
#include "c_file.h"
#include "schema_file.h"
#include "transfer_log.h"

namespace vumo {

std::string recordAttribute(std::string_view name, std::string_view value) {
    std::string text;
    ado::appendRowAttribute(text, name, value);
    return text;
}

RecordFile& okRecordFile() {
    static RecordFile file(RecordFile::Rows::Written);
    return file;
}

RecordFile& badRecordFile() {
    static RecordFile file(RecordFile::Rows::Failed);
    return file;
}

int32_t RecordFile::open(const std::string& path, std::string_view fieldList) {
    close();
    file_.clear();
    createOwnerOnlyFile(path);
    // Binary mode keeps the line ends as written, without the translation a text stream makes on
    // Windows.
    file_.open(path, std::ios::binary | std::ios::trunc);
    if (!isOpen()) return -1;
    fields_ = splitFieldList(fieldList);
    return fields_.empty() ? -1 : 0;
}

void RecordFile::close() {
    if (!isOpen()) return;
    writeFooter();
    file_.close();
    fields_.clear();
}

std::vector<ChosenColumn> RecordFile::shownColumns(std::span<const ColumnDescription> columns) const {
    return isOpen() ? chooseColumns(fields_, columns) : std::vector<ChosenColumn>{};
}

void RecordFile::writeHeader(std::span<const ColumnDescription> columns) {
    if (!isOpen()) return;
    writeFooter();  // a document still open ends before the next one starts
    std::vector<ColumnDescription> shown;
    std::vector<int> positions;
    std::vector<std::string> names;
    const std::vector<ChosenColumn> chosen = chooseColumns(fields_, columns);
    for (const ChosenColumn& choice : chosen) {
        shown.push_back(columns[choice.column]);
        positions.push_back(choice.position);
        names.push_back(columns[choice.column].name);
    }
    std::vector<std::string> attributeNames = ado::rowsetAttributeNames(names);
    // Built in memory first: when a column type raises here, the file gets no half head and
    // inDocument_ stays false, so no rows follow.
    std::ostringstream head;
    writeRecordSchemaHead(head, shown, positions, attributeNames);
    file_ << head.str();
    chosen_ = chosen;
    attributeNames_ = std::move(attributeNames);
    inDocument_ = true;
}

void RecordFile::writeRows(const RowBatch& batch) {
    if (!isOpen() || !inDocument_) return;
    const bool wantWritten = rows_ == Rows::Written;
    std::string value;
    for (int32_t row = 0; row < batch.rows(); ++row) {
        // With statuses 0, 5 and 6 the ok file lists the first and third row, the bad file the
        // second.
        if (isWrittenStatus(batch.statuses[static_cast<size_t>(row)]) != wantWritten) continue;
        std::string line = "\t<z:row";
        // Attribute names go by k, the place among the chosen columns, while the batch is read by
        // the source column's index.
        for (size_t k = 0; k < chosen_.size(); ++k) {
            value.clear();
            if (batchValueText(batch, chosen_[k].column, row, value) == 0) continue;  // NULL
            ado::appendRowAttribute(line, attributeNames_[k], value);
        }
        file_ << line << "/>" << automation::vbCrLf;
    }
}

void RecordFile::writeFooter() {
    if (!isOpen() || !inDocument_) return;
    writeRowsetTail(file_);
    file_.flush();
    inDocument_ = false;
}

std::vector<bool> recordedColumns(std::span<const ColumnDescription> columns) {
    std::vector<bool> recorded(columns.size(), false);
    // The union of three lists: if the log shows column 0, the bad file column 2 and the ok file
    // nothing, three columns give true, false, true.
    for (const auto& shown : {transferLog().shownColumns(columns), badRecordFile().shownColumns(columns),
                              okRecordFile().shownColumns(columns)}) {
        for (const ChosenColumn& choice : shown) recorded[choice.column] = true;
    }
    return recorded;
}

int32_t recordBatch(const RowBatch& batch) {
    // The count comes from the log's pass over the batch, so it does not depend on either file
    // being open.
    const int32_t written = transferLog().logFailedRows(batch);
    badRecordFile().writeRows(batch);
    okRecordFile().writeRows(batch);
    return written;
}

void writeRecordHeaders(std::span<const ColumnDescription> columns) {
    badRecordFile().writeHeader(columns);
    okRecordFile().writeHeader(columns);
}

void writeRecordFooters() {
    badRecordFile().writeFooter();
    okRecordFile().writeFooter();
}

}  // namespace vumo
