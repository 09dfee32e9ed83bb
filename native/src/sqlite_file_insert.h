#pragma once
// The transfer's INSERT compiled once on a connection of SQLite's own to the destination file,
// and run for each row of a row set with the row's values bound from the column buffers. The
// values are stored as the ODBC roads store them: dates and times in the one text form of the
// program's SQLite date-times.

#include <cstdint>
#include <string>
#include <vector>

#include "column_buffer.h"
#include "sqlite_file.h"

namespace vumo {

class SqliteFileInsert {
public:
    // Raises SqliteFailure when the file cannot be opened or refuses the statement.
    SqliteFileInsert(const SqliteFileLocation& location, const std::string& writeStatement,
                     std::vector<ColumnDescription> parameters);

    SqliteFile& file() { return file_; }
    // Inserts the first rows rows of the buffers (parameter i + 1 from buffer i); raises the
    // failure of the first row refused, whose changes SQLite has undone.
    void write(const std::vector<ColumnBuffer>& buffers, int32_t rows);

private:
    void bindRow(const std::vector<ColumnBuffer>& buffers, int32_t row);
    // Binds the row's value of the buffer to the marker; SQLite's result code.
    int bindValue(int marker, const ColumnBuffer& buffer, int32_t row);

    SqliteFile file_;
    SqliteStatement insert_;
    std::vector<ColumnDescription> parameters_;
    std::string text_;
};

}  // namespace vumo
