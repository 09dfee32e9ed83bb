#pragma once
// Reading the records of a delimited or fixed-width text file, and writing new ones in
// the file's own form.

#include <sqlite3.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text_schema.h"

namespace jet {

// The file's bytes, mapped read-only for the life of a scan.
class MappedFile {
public:
    explicit MappedFile(const std::filesystem::path& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    std::string_view content() const { return {data_, size_}; }

private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

// One record split into fields; a field with doubled quotes is unescaped into own storage.
struct TextRecord {
    std::vector<std::string_view> fields;
    std::vector<bool> quoted;
    std::vector<std::string> storage;
    std::size_t line = 0;  // first line of the record, from 1
};

class RecordReader {
public:
    RecordReader(std::string_view content, const TextSchema& schema);
    // The next record, blank lines skipped; false at the end. Throws jet::Error for a
    // quote that is never closed.
    bool next(TextRecord& record);
    std::size_t line() const { return line_; }

private:
    bool nextDelimited(TextRecord& record);
    bool nextFixed(TextRecord& record);
    std::string_view nextLine();

    std::string_view content_;
    const TextSchema& schema_;
    std::size_t position_ = 0;
    std::size_t line_ = 0;
};

// Columns for a file without Col lines: names from the header row (else F1, F2 ...) and
// types guessed from the first maxScanRows records.
std::vector<TextColumn> inferColumns(std::string_view content, const TextSchema& schema, const std::string& fileName);

// Appends rows in the file's form (delimiter, quoting, widths, line end) on flush.
class RecordWriter {
public:
    RecordWriter(std::filesystem::path path, const TextSchema& schema);
    // Throws jet::Error for a value that does not fit (too wide, binary).
    void add(sqlite3_value** values);
    void flush();
    void discard() {
        pending_.clear();
        lineEnd_.clear();
    }

private:
    std::string field(sqlite3_value* value, const TextColumn& column) const;

    std::filesystem::path path_;
    const TextSchema& schema_;
    std::string pending_;
    std::string lineEnd_;  // empty until the first row of a batch looked at the file
};

}  // namespace jet
