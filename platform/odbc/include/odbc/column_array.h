#pragma once
// A column array: the values of one column for a number of rows, each in an element of a
// fixed width, with an indicator array beside them (the length of each value, or NULL), as a
// block fetch or a parameter array binds them column-wise.

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace odbc {

class ColumnArray {
public:
    // width: the bytes of one element (for SQL_C_CHAR the terminator included).
    ColumnArray(SQLSMALLINT cType, std::size_t width, std::size_t rows);

    SQLSMALLINT cType() const noexcept { return cType_; }
    std::size_t width() const noexcept { return width_; }
    std::size_t rows() const noexcept { return indicators_.size(); }
    // Character or binary elements, whose values have a length of their own.
    bool holdsBytes() const noexcept { return cType_ == SQL_C_CHAR || cType_ == SQL_C_BINARY; }

    void* values() noexcept { return values_.data(); }
    SQLLEN* indicators() noexcept { return indicators_.data(); }
    void* element(std::size_t row) noexcept { return values_.data() + row * width_; }
    const void* element(std::size_t row) const noexcept { return values_.data() + row * width_; }
    SQLLEN& indicator(std::size_t row) noexcept { return indicators_[row]; }
    SQLLEN indicator(std::size_t row) const noexcept { return indicators_[row]; }
    bool isNull(std::size_t row) const noexcept { return indicators_[row] == SQL_NULL_DATA; }
    // Before a fetch: the MariaDB driver marks a fixed-size value NULL but does not always
    // write the indicator of a value that is there, so a NULL of the row before would stay.
    void clearIndicators() noexcept { std::fill(indicators_.begin(), indicators_.end(), SQLLEN{0}); }

    // The longest value an element holds whole.
    std::size_t room() const noexcept { return cType_ == SQL_C_CHAR ? width_ - 1 : width_; }
    // A character or binary value that did not fit its element (its length beyond the room,
    // or not told): the element holds only its start.
    bool truncated(std::size_t row) const noexcept;
    // The bytes of a character or binary value as the element holds them.
    std::string_view bytes(std::size_t row) const noexcept;

    template <typename T>
    T value(std::size_t row) const noexcept {
        T result;
        std::memcpy(&result, element(row), sizeof result);
        return result;
    }

    // Binds the array as the statement's result column (SQLBindCol); raises odbc::Error.
    void bindAsColumn(SQLHSTMT statement, SQLUSMALLINT column);
    // Binds the array as the statement's input parameter array (SQLBindParameter) of that SQL
    // type; raises odbc::Error.
    void bindAsParameter(SQLHSTMT statement, SQLUSMALLINT number, SQLSMALLINT sqlType, SQLULEN columnSize,
                         SQLSMALLINT digits);

private:
    SQLSMALLINT cType_;
    std::size_t width_;
    std::vector<unsigned char> values_;
    std::vector<SQLLEN> indicators_;
};

}  // namespace odbc
