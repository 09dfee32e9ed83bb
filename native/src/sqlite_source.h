#pragma once
// A transfer's rows read from a SQLite file through SQLite's own interface, beside the SQLite3
// ODBC driver's connection to it, instead of through the driver, which turns every value into
// text and back (a binary value into hexadecimal digits). Each value lands in its buffer as the
// driver would have put it there: the driver reads a value as SQLite's text of it (a binary
// value as X'' and its hexadecimal digits), then that text as the buffer's C type: a whole
// number as strtoll reads it, a real one as strtod reads it, Null where neither reads a digit,
// texts and bytes cut at a NUL byte. Numbers SQLite stores as numbers are taken as they are
// instead: SQLite's text of a real number keeps only 15 significant digits. A date-time text of a form other than
// "YYYY-MM-DD[(blank or T)HH:MM:SS[.fraction]]" is read by the driver itself, one value at a
// time (its reading of other forms has rules of its own). Measured with bench/transfer: 1,000,000
// plain rows and rows with long values from SQLite into PostgreSQL read this way take a fraction
// of the driver's time.

#include <sql.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "column_buffer.h"
#include "sqlite_file.h"

namespace vumo {

class DbConnection;

class SqliteSource {
public:
    // The source for the statement on the reader's file: none when the reader is no SQLite
    // file that may be read beside the driver, or SQLite does not take the statement as one
    // query that only reads (the driver's own forms, such as {fn ...}, among them).
    static std::unique_ptr<SqliteSource> open(DbConnection& reader, const std::string& readStatement);
    ~SqliteSource();
    SqliteSource(const SqliteSource&) = delete;
    SqliteSource& operator=(const SqliteSource&) = delete;

    // Moves to the next row; false after the last.
    bool next();
    // Puts the current row's value of the column (from 0) into the buffer's row, its
    // indicator the length the driver gives (more than the room for a value cut short).
    void store(size_t column, ColumnBuffer& buffer, int32_t row);
    // The current row's whole value of the column as the driver hands over a long value of
    // that kind (bytes or text); none for Null.
    std::optional<std::string> whole(size_t column, bool binary);
    // Reads the next rows into the buffers (one per column), as many as they hold; the rows
    // read, 0 after the last.
    int32_t fill(std::vector<ColumnBuffer>& buffers);

private:
    class DriverStamps;

    SqliteSource(DbConnection& reader, const SqliteFileLocation& location, const std::string& readStatement);
    // The text the driver reads the value as; empty for Null.
    std::string_view driverText(int column);
    void storeStamp(int column, ColumnBuffer& buffer, int32_t row);

    DbConnection& reader_;
    SqliteFile file_;
    SqliteStatement statement_;
    bool done_ = false;
    std::string hexText_;  // a binary value's text, as the driver writes it
    std::unique_ptr<DriverStamps> stamps_;
};

// The driver's reading of a text as a whole number: strtoll with the base taken from the text
// (0x for hexadecimal, a leading 0 for octal); none when no digit is read. Whole, when asked,
// tells whether the number is the whole text (blanks aside) and in range.
std::optional<int64_t> wholeNumber(const char* text, bool* whole = nullptr);
// The driver's reading of a text as a real number (strtod, a point whatever the locale); none
// when no digit is read. Whole as above.
std::optional<double> realNumber(const char* text, bool* whole = nullptr);

// The date and time of a text "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or the same with T between
// date and time, the time optionally with a fraction of 1 to 9 digits; none for any other text
// or a date or time that does not exist.
std::optional<SQL_TIMESTAMP_STRUCT> plainTimestamp(std::string_view text);

}  // namespace vumo
