#include "record_files.h"

#include "bound_value_text.h"
#include "field_list.h"
#include "schema_file.h"
#include "transfer_log.h"

namespace vumo {
namespace {

constexpr const char* kLineEnd = "\r\n";

std::string escaped(std::string_view value, bool doubleQuoted) {
    std::string text;
    text.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '<': text += "&lt;"; break;
        case '>': text += "&gt;"; break;
        case '&': text += "&amp;"; break;
        case '\r': text += "&#13;"; break;
        case '\n': text += "&#10;"; break;
        case '\t': text += "&#9;"; break;
        case '"':
            if (doubleQuoted) text += "&quot;";
            else text += c;
            break;
        case '\'':
            if (doubleQuoted) text += c;
            else text += "&apos;";
            break;
        default: text += c;
        }
    }
    return text;
}

}  // namespace

std::string recordAttribute(std::string_view name, std::string_view value) {
    const bool doubleQuoted = value.find('\'') != std::string_view::npos;
    const char quote = doubleQuoted ? '"' : '\'';
    std::string text = " ";
    text += name;
    text += '=';
    text += quote;
    text += escaped(value, doubleQuoted);
    text += quote;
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
    file_.open(path, std::ios::binary | std::ios::trunc);
    if (!isOpen()) return -1;
    fields_ = splitFieldList(fieldList);
    return fields_.empty() ? -1 : 0;
}

void RecordFile::close() {
    if (isOpen()) file_.close();
    fields_.clear();
}

void RecordFile::writeHeader(std::span<const ColumnDescription> columns) {
    if (!isOpen()) return;
    std::vector<ColumnDescription> shown;
    std::vector<int> positions;
    for (const ChosenColumn& choice : chooseColumns(fields_, columns)) {
        shown.push_back(columns[choice.column]);
        positions.push_back(choice.position);
    }
    writeRecordSchemaHead(file_, shown, positions);
}

void RecordFile::writeRows(const RowBatch& batch) {
    if (!isOpen()) return;
    const std::vector<ChosenColumn> chosen = chooseColumns(fields_, batch.columns);
    const bool wantWritten = rows_ == Rows::Written;
    std::string value;
    for (int32_t row = 0; row < batch.rows(); ++row) {
        if (isWrittenStatus(batch.statuses[static_cast<size_t>(row)]) != wantWritten) continue;
        std::string line = "\t<z:row";
        for (const ChosenColumn& choice : chosen) {
            value.clear();
            if (const ColumnBuffer* buffer = batch.buffers[choice.column]) boundValueText(*buffer, row, value);
            line += recordAttribute(batch.columns[choice.column].name, value);
        }
        file_ << line << "/>" << kLineEnd;
    }
}

void RecordFile::writeFooter() {
    if (isOpen()) writeRowsetTail(file_);
}

int32_t recordBatch(const RowBatch& batch) {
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
