#pragma once
// Timestamp parameters sent as texts, in the one text form the program writes date-times in:
// - to SQLite, which stores the texts as they are: the SQLite3 ODBC driver writes a
//   SQL_TIMESTAMP_STRUCT with three digits of fraction always (".000" for none, a microsecond
//   fraction cut to milliseconds), so that equal moments would be different texts;
// - to MariaDB, whose ODBC driver (Connector/ODBC 3.1) keeps about 45 bytes for every timestamp
//   value it converts from SQL_TIMESTAMP_STRUCT and frees them neither when the statement is
//   closed nor when it is dropped: a transfer would grow by that much per row. Texts cost it
//   nothing, and the server reads them back as the same timestamps.

#include <cstdint>
#include <optional>
#include <vector>

#include "column_buffer.h"
#include "date_time_text.h"

namespace vumo {

class DbConnection;

class TimestampTexts {
public:
    // Text twins of the timestamp buffers among buffers when the destination needs them.
    TimestampTexts(const DbConnection& destination, const std::vector<ColumnBuffer>& buffers, int32_t rows);

    // Writes the first rows timestamps of buffers into their twins. False when a value has no
    // text (no valid timestamp): that row set then goes with its timestamps as they are.
    bool fill(const std::vector<ColumnBuffer>& buffers, int32_t rows);
    // What parameter index + 1 binds: the twin of buffers[index], when texts are sent and it
    // has one.
    ColumnBuffer& bound(std::vector<ColumnBuffer>& buffers, size_t index, bool texts);

    // While it lives, the twins stand in the buffers' places themselves (their storage swapped,
    // so that the source's bindings to the buffers stay), for a statement that binds the
    // buffers as they are.
    class InPlace {
    public:
        InPlace(TimestampTexts& texts, std::vector<ColumnBuffer>& buffers, bool swap);
        ~InPlace();
        InPlace(const InPlace&) = delete;
        InPlace& operator=(const InPlace&) = delete;

    private:
        void swapAll();
        TimestampTexts& texts_;
        std::vector<ColumnBuffer>& buffers_;
        bool swap_;
    };

private:
    std::vector<std::optional<ColumnBuffer>> twins_;
};

}  // namespace vumo
