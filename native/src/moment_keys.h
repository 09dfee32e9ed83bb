#pragma once
// Date-time keys of a statement on SQLite, bound as the ranges of the texts that read as their
// moments. SQLite compares a date-time as the text it was written as, and other programs write
// one moment in other texts than the program does ("10:00:01.5", "2024-01-02T10:00:01.500"),
// so that "k = ?" with the program's text misses their rows. In a statement that ends with key
// conditions (parseKeyConditions: "UPDATE ... WHERE k = ? AND m = ?", "DELETE FROM t WHERE
// k = ?", "SELECT ... WHERE(k = ?)"), each condition whose parameter is a date or timestamp
// becomes sqltext::boundDateTimeRange, and its one marker the range's texts: each row's value
// gives their texts. A date or timestamp structure gives its moment's range (none for a Null
// or no valid date, which then finds no row, as "k = ?" finds none); a date read as text (as
// column buffers hold dates) the range of the moment SQLite reads it as, so that "2024-01-02"
// finds "2024-01-02 00:00:00" too, and its own text (a text that reads as no date-time finds
// what "k = ?" finds).
// On every other connection, and for any other statement, nothing changes.

#include <sql.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "column_buffer.h"
#include "column_description.h"

namespace vumo {

class DbConnection;

class MomentKeys {
public:
    // isMoment: whether the value that marker i (from 0, as the statement is written) takes is
    // a date or timestamp (holdsMoment); rows: the rows a row set of values holds.
    MomentKeys(const DbConnection& destination, const std::string& statement,
               const std::function<bool(size_t)>& isMoment, int32_t rows);
    // Whether the values of a buffer, read from a column so described, are dates or timestamps.
    static bool holdsMoment(const ColumnBuffer& buffer, const ColumnDescription& column);

    bool any() const { return !ranged_.empty(); }
    // The statement to run: its date-time key conditions as ranges.
    const std::string& statement() const { return statement_; }

    // A marker of the statement to run: the value (its marker as written) it takes, and which
    // text of that value's range (kWhole for the value itself).
    static constexpr int kWhole = -1;
    struct Marker {
        size_t value;
        int bound;
    };
    const std::vector<Marker>& markers() const { return markers_; }
    // Whether the value's marker as written became the range's texts.
    bool isRanged(size_t value) const;
    // The number (from 1) of the marker to run that takes the value whole, or the text of bound.
    SQLUSMALLINT number(size_t value, int bound = kWhole) const;

    // Writes the range texts of the first rows rows of the values (values(i): the buffer of the
    // value that marker i takes; asked only for ranged values).
    using Values = std::function<const ColumnBuffer&(size_t value)>;
    void fill(const Values& values, int32_t rows);
    // The texts of one bound of a ranged value's range, and how such a parameter is described.
    ColumnBuffer& texts(size_t value, int bound);
    static ColumnDescription textDescription(int bound);

private:
    struct Ranged {
        size_t value;
        std::vector<ColumnBuffer> bounds;  // one per text of the range
    };
    Ranged* find(size_t value);

    std::string statement_;
    std::vector<Marker> markers_;
    std::vector<Ranged> ranged_;
};

}  // namespace vumo
