/*
 * Reads the records of a text table out of a memory-mapped file, guesses columns from them, and
 * appends rows to the same file. MappedFile supplies the bytes, RecordReader walks over them with
 * one position and one line counter, and inferColumns runs a reader of its own over the content it
 * is given. Fields are views into the mapping unless they had to be unescaped, so the mapping must
 * outlive the reader and its records. RecordWriter collects rows as text in memory through add;
 * the file changes only in flush, and discard forgets the batch.
 */
#include "text_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>

#include "automation/vb_text.h"
#include "file_writes.h"
#include "jet/error.h"
#include "jet/text_file_format.h"
#include "sql_scanner.h"

namespace jet {
namespace fs = std::filesystem;

// The destructor does not run when a constructor throws, so the failure paths after open close fd
// by hand. The mapping stays valid once the descriptor is closed, which is why fd is not kept.
MappedFile::MappedFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Error("cannot open the text file " + path.string());
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        throw Error("cannot read the text file " + path.string());
    }
    size_ = static_cast<std::size_t>(info.st_size);
    // mmap refuses a length of zero, so an empty file stays unmapped: data_ remains null and
    // content() is an empty view.
    if (size_ > 0) {
        void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped == MAP_FAILED) {
            ::close(fd);
            throw Error("cannot read the text file " + path.string());
        }
        ::madvise(mapped, size_, MADV_SEQUENTIAL);
        data_ = static_cast<const char*>(mapped);
    }
    ::close(fd);
}

MappedFile::~MappedFile() {
    if (data_) ::munmap(const_cast<char*>(data_), size_);
}

// Only a view of the bytes and a reference to the schema are kept, so both must outlive the
// reader.
RecordReader::RecordReader(std::string_view content, const TextSchema& schema) : content_(content), schema_(schema) {
    if (content_.substr(0, 3) == "\xEF\xBB\xBF") position_ = 3;  // a UTF-8 byte-order mark
}

std::string_view RecordReader::nextLine() {
    const std::size_t end = content_.find('\n', position_);
    std::string_view line =
        content_.substr(position_, end == std::string_view::npos ? std::string_view::npos : end - position_);
    position_ = end == std::string_view::npos ? content_.size() : end + 1;
    ++line_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

bool RecordReader::next(TextRecord& record) { return schema_.fixedWidth ? nextFixed(record) : nextDelimited(record); }

// Cuts one line by the column widths in schema order: widths 5 and 3 take characters 1 to 5 and 6
// to 8. No field is marked quoted, so an empty one reads as NULL in the table module.
bool RecordReader::nextFixed(TextRecord& record) {
    std::string_view line;
    do {
        if (position_ >= content_.size()) return false;
        line = nextLine();
    } while (sql::trimBlanks(line).empty());
    record.line = line_;
    record.fields.clear();
    record.quoted.assign(schema_.columns.size(), false);
    std::size_t total = 0;
    for (const TextColumn& c : schema_.columns) {
        record.fields.push_back(automation::trimView(automation::midView(line, total + 1, c.width)));
        total += c.width;
    }
    // Blanks past the last column are tolerated; with widths 5 and 3, an x at position 9 is an
    // error instead of being dropped unnoticed.
    if (automation::Len(line) > total && !sql::trimBlanks(automation::midView(line, total + 1)).empty())
        throw Error("line " + std::to_string(line_) + " is longer than its columns' widths (" + std::to_string(total) +
                    ")");
    return true;
}

// Scans field by field instead of line by line, because a quoted value may hold delimiters and
// line breaks. Each pass of the outer loop adds one field and leaves position_ at the start of the
// next field or record.
bool RecordReader::nextDelimited(TextRecord& record) {
    // Skip blank lines between records.
    for (;;) {
        if (position_ >= content_.size()) return false;
        std::size_t end = content_.find('\n', position_);
        if (end == std::string_view::npos) end = content_.size();
        if (!sql::trimBlanks(content_.substr(position_, end - position_)).empty()) break;
        position_ = std::min(end + 1, content_.size());
        ++line_;
    }
    ++line_;
    // Taken before the fields are scanned, as line breaks inside quoted values move line_ further
    // on.
    record.line = line_;
    record.fields.clear();
    record.quoted.clear();
    std::size_t fieldIndex = 0;
    const char delimiter = schema_.delimiter;
    const char quote = schema_.quote;
    for (;;) {
        // Blanks before an opening quote are skipped, but a tab that is itself the delimiter has
        // to stop the scan, or an empty field would be lost.
        std::size_t i = position_;
        while (i < content_.size() && (content_[i] == ' ' || content_[i] == '\t') && content_[i] != delimiter) ++i;
        if (quote != '\0' && i < content_.size() && content_[i] == quote) {
            const std::size_t start = i + 1;
            std::size_t j = start;
            bool escaped = false;
            for (;;) {
                const std::size_t close = content_.find(quote, j);
                if (close == std::string_view::npos)
                    throw Error("a quoted value that starts on line " + std::to_string(record.line) +
                                " is never closed");
                for (std::size_t k = j; k < close; ++k)
                    if (content_[k] == '\n') ++line_;
                // Two quotes in a row stand for one quote in the value, so the search goes on
                // behind the pair; a single one closes the value.
                if (close + 1 < content_.size() && content_[close + 1] == quote) {
                    escaped = true;
                    j = close + 2;
                    continue;
                }
                j = close;
                break;
            }
            std::string_view value = content_.substr(start, j - start);
            if (escaped) {
                if (record.storage.size() <= fieldIndex) record.storage.resize(fieldIndex + 1);
                std::string& own = record.storage[fieldIndex];
                own.clear();
                // Copies the first quote of each pair and steps over the second: a""b becomes a"b.
                for (std::size_t k = 0; k < value.size(); ++k) {
                    own += value[k];
                    if (value[k] == quote) ++k;
                }
                value = own;
            }
            record.fields.push_back(value);
            record.quoted.push_back(true);
            // Text between the closing quote and the next delimiter or line end is ignored, the CR
            // of a CRLF included: "a"x,b gives a and b.
            i = j + 1;
            while (i < content_.size() && content_[i] != delimiter && content_[i] != '\n') ++i;
        } else {
            std::size_t end = i;
            while (end < content_.size() && content_[end] != delimiter && content_[end] != '\n') ++end;
            std::string_view value = content_.substr(position_, end - position_);
            if (!value.empty() && value.back() == '\r' && (end == content_.size() || content_[end] == '\n'))
                value.remove_suffix(1);
            record.fields.push_back(sql::trimBlanks(value));
            record.quoted.push_back(false);
            i = end;
        }
        ++fieldIndex;
        // A delimiter announces one more field even at the very end of the content: a,b, gives
        // three fields, the last one empty.
        if (i < content_.size() && content_[i] == delimiter) {
            position_ = i + 1;
            continue;
        }
        position_ = i < content_.size() ? i + 1 : content_.size();
        return true;
    }
}

namespace {

// The whole text has to be one number within 64 bits. from_chars takes no leading plus, and
// 9223372036854775808 is out of range, so inferColumns goes on to try it as a real.
bool isInteger(std::string_view text) {
    long long value;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool isReal(std::string_view text) {
    double value;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Types start at Integer and only move towards Text: the values 1, 2.5 and x take a column from
// Integer to Real to Text. The first record fixes the number of columns, and a scanned record with
// another count is an error.
std::vector<TextColumn> inferColumns(std::string_view content, const TextSchema& schema, const std::string& fileName) {
    RecordReader reader(content, schema);
    TextRecord record;
    std::vector<TextColumn> columns;
    if (!reader.next(record))
        throw Error("the text file " + fileName + " is empty and schema.ini does not describe it");
    const bool header = schema.header;
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        std::string name = header ? std::string(record.fields[i]) : "F" + std::to_string(i + 1);
        if (name.empty()) name = "F" + std::to_string(i + 1);
        columns.push_back({name, TextValueType::Integer, 0});
    }
    std::vector<bool> seen(columns.size(), false);
    // Without a header row the first record is already data; this flag lets the loop scan it
    // before reading another.
    bool hasRecord = !header;
    for (std::size_t scanned = 0; schema.maxScanRows == 0 || scanned < schema.maxScanRows; ++scanned) {
        if (!hasRecord && !reader.next(record)) break;
        hasRecord = false;
        if (record.fields.size() != columns.size())
            throw Error(fileName + ", line " + std::to_string(record.line) + ": " +
                        std::to_string(record.fields.size()) + " values where the file has " +
                        std::to_string(columns.size()) + " columns");
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::string_view value = record.fields[i];
            if (value.empty()) continue;
            seen[i] = true;
            TextValueType& type = columns[i].type;
            if (record.quoted[i])
                type = TextValueType::Text;
            else if (type == TextValueType::Integer && !isInteger(value))
                type = isReal(value) ? TextValueType::Real : TextValueType::Text;
            else if (type == TextValueType::Real && !isReal(value))
                type = TextValueType::Text;
        }
    }
    // A column whose scanned values were all empty is still at its Integer start, which nothing
    // supports, so it becomes Text.
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (!seen[i]) columns[i].type = TextValueType::Text;
    return columns;
}

// ---- writing ----------------------------------------------------------------------------

namespace {

struct FileEnd {
    bool empty = true;
    bool endsWithLineEnd = true;
    std::string lineEnd = "\r\n";
};

// Finds out how the file ends and which line end it uses, so that appended rows match it. A file
// that cannot be opened counts as empty. The first LF within the first 65536 bytes decides the
// line end; without one it stays CRLF.
FileEnd inspectEnd(const fs::path& path) {
    FileEnd end;
    std::ifstream in(path, std::ios::binary);
    if (!in) return end;
    std::string head(65536, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (head.empty()) return end;
    end.empty = false;
    const std::size_t newline = head.find('\n');
    if (newline != std::string::npos && (newline == 0 || head[newline - 1] != '\r')) end.lineEnd = "\n";
    // Reading a file shorter than the buffer leaves the stream in a failed state, in which seekg
    // would not move.
    in.clear();
    in.seekg(-1, std::ios::end);
    char last = '\0';
    in.get(last);
    end.endsWithLineEnd = last == '\n';
    return end;
}

std::string formatReal(double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

}  // namespace

RecordWriter::RecordWriter(fs::path path, const TextSchema& schema) : path_(std::move(path)), schema_(schema) {}

std::string RecordWriter::field(sqlite3_value* value, const TextColumn& column) const {
    std::string text;
    bool isText = false;
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: break;
    case SQLITE_INTEGER: text = std::to_string(sqlite3_value_int64(value)); break;
    case SQLITE_FLOAT: text = formatReal(sqlite3_value_double(value)); break;
    case SQLITE_BLOB: throw Error("binary values cannot be written into the text file " + path_.filename().string());
    default:
        text.assign(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                    static_cast<std::size_t>(sqlite3_value_bytes(value)));
        isText = true;
    }
    if (schema_.fixedWidth) {
        if (text.find_first_of("\r\n") != std::string::npos)
            throw Error("a value with a line break cannot be written into the fixed-width file " +
                        path_.filename().string());
        // Values are padded on the left: 42 in a width of 5 becomes three blanks and 42. A longer
        // value is refused, since writing it whole would shift the columns behind it.
        const std::size_t length = automation::Len(text);
        if (length > column.width)
            throw Error("the value for " + column.name + " is " + std::to_string(length) +
                        " characters long; its width is " + std::to_string(column.width));
        return std::string(column.width - length, ' ') + text;
    }
    const char q = schema_.quote;
    if (!isText || !needsQuotes(text, schema_.delimiter, q)) return text;
    if (q == '\0') throw Error("the value for " + column.name + " holds the delimiter and the file quotes no values");
    std::string quoted;
    appendQuoted(quoted, text, q);
    return quoted;
}

void RecordWriter::add(sqlite3_value** values) {
    // An empty lineEnd_ marks the first row of a batch, so each batch follows the file as it
    // stands when that row arrives.
    if (lineEnd_.empty()) {
        const FileEnd end = inspectEnd(path_);
        lineEnd_ = end.lineEnd;
        // An unfinished last line is ended first, or the new row would run on from it.
        if (!end.empty && !end.endsWithLineEnd) pending_ += lineEnd_;
        if (end.empty && schema_.header && !schema_.fixedWidth) {
            for (std::size_t i = 0; i < schema_.columns.size(); ++i)
                pending_ += (i ? std::string(1, schema_.delimiter) : "") + schema_.columns[i].name;
            pending_ += lineEnd_;
        }
    }
    for (std::size_t i = 0; i < schema_.columns.size(); ++i) {
        if (i > 0 && !schema_.fixedWidth) pending_ += schema_.delimiter;
        pending_ += field(values[i], schema_.columns[i]);
    }
    pending_ += lineEnd_;
}

// The file is rewritten with the records at its end and put in place whole: records are never
// half there, and a file that cannot take them keeps what it held.
void RecordWriter::flush() {
    if (pending_.empty()) return;
    FileReplacement file(path_.string());
    file.writeCopyOf(path_.string());
    file.write(pending_);
    file.replaceExisting();
    // Reached only once the replacement went through; after an exception the rows stay pending
    // until discard is called. Clearing lineEnd_ makes the next batch look at the file again.
    discard();
}

}  // namespace jet
