#include "transfer_log.h"

#include "bound_value_text.h"
#include "c_file.h"

#include <cstdio>

namespace vumo {

int32_t countWrittenRows(const RowBatch& batch) {
    int32_t written = 0;
    for (SQLUSMALLINT status : batch.statuses) written += isWrittenStatus(status) ? 1 : 0;
    return written;
}

namespace {

// The destination's reason for refusing a row, after the row's values and on the same line:
// " -- " and the driver's message with its line breaks as blanks.
std::string reasonText(std::string_view reason) {
    if (reason.empty()) return {};
    std::string text = " -- ";
    for (char c : reason) text += c == '\r' || c == '\n' ? ' ' : c;
    return text;
}

}  // namespace

std::recursive_mutex& recordingMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

TransferLog& transferLog() {
    static TransferLog log;
    return log;
}

bool TransferLog::open(const std::string& path) {
    if (isOpen()) close();
    createOwnerOnlyFile(path);
    file_ = openCFile(path, "wb");
    return isOpen();
}

void TransferLog::close() {
    if (!isOpen()) return;
    syncCFile(file_);
    closeCFile(file_);
    head_.clear();
    fields_.clear();
}

int32_t TransferLog::writeLine(std::string_view text, bool withHead) {
    if (!isOpen()) return -1;
    // The parts go to the file one after another, a long text without a copy of it first; the
    // file stays locked meanwhile, so that a line another thread writes comes before or after.
    std::FILE* file = file_.get();
    const auto put = [file](std::string_view part) {
        return std::fwrite(part.data(), 1, part.size(), file) == part.size();
    };
    ::flockfile(file);
    const bool written = (!withHead || put(head_)) && put(text) && put("\r\n") && std::fflush(file) == 0;
    ::funlockfile(file);
    return written ? 0 : -2;
}

bool TransferLog::setHead(std::string_view head) {
    head_.clear();
    if (!isOpen()) return false;
    head_ = head;
    return true;
}

bool TransferLog::setFields(std::string_view list) {
    fields_ = splitFieldList(list);
    return !fields_.empty();
}

std::vector<ChosenColumn> TransferLog::shownColumns(std::span<const ColumnDescription> columns) const {
    return isOpen() ? chooseColumns(fields_, columns) : std::vector<ChosenColumn>{};
}

int32_t TransferLog::logFailedRows(const RowBatch& batch) {
    const int32_t written = countWrittenRows(batch);
    if (!isOpen()) return written;
    const std::vector<ChosenColumn> chosen = chooseColumns(fields_, batch.columns);
    std::string value;
    for (int32_t row = 0; row < batch.rows(); ++row) {
        if (isWrittenStatus(batch.statuses[static_cast<size_t>(row)])) continue;
        std::string line;
        for (const ChosenColumn& choice : chosen) {
            value.clear();
            batchValueText(batch, choice.column, row, value);
            if (!line.empty()) line += ", ";
            line += value;
        }
        writeLine(line + reasonText(batch.reason(row)), true);
    }
    return written;
}

}  // namespace vumo
