#pragma once
// Reading what an executed statement gives: its rows, fetched in blocks, with every value
// whole (long values read in pieces until the driver has no more), and its records-affected
// counts.

#include "../provider.h"
#include "odbc/block_fetcher.h"
#include "odbc/driver_info.h"
#include "odbc_core.h"

#include <memory>
#include <string_view>

namespace ado::odbc {

// The rows of a statement's current result, read a block at a time as they are asked for.
class ResultReader {
public:
    // How the values of a column are fetched: numbers, truth values and dates in their C types
    // (a Day a timestamp whose time is dropped), numerics as their text, everything else as text
    // or bytes. A DayText is a date read as its text, a date where the text reads as one.
    enum class Fetched { Truth, Integer, Real, Stamp, Day, DayText, Bytes, Numeric, Text };

    ResultReader(const StatementHandle& statement, const ::odbc::DriverFetching& fetching);
    ~ResultReader();
    ResultReader(const ResultReader&) = delete;
    ResultReader& operator=(const ResultReader&) = delete;

    // The fields as the driver describes the columns.
    const std::vector<FieldInfo>& fields() const { return fields_; }
    // The next row's values into row, over the values it held; false after the last row.
    bool next(RowValues& row);
    // Moves to the next row, whose values are then read from fetcher(); false after the last row.
    bool advance();
    ::odbc::BlockFetcher& fetcher() { return *fetcher_; }
    Fetched fetchedAs(std::size_t column) const { return fetched_[column]; }

private:
    std::vector<FieldInfo> fields_;
    std::vector<Fetched> fetched_;  // one per field
    std::unique_ptr<::odbc::BlockFetcher> fetcher_;
};

// How a value fetched as a kind of ResultReader::Fetched becomes the value of the row: a
// timestamp (a Stamp or a Day) as a date, or as its text where it names no moment a date
// holds; a numeric's text as a Decimal, or as the text where none holds it; a DayText as the
// date it reads as, or as the text.
void assignStamp(automation::Variant& value, const SQL_TIMESTAMP_STRUCT& stamp, ResultReader::Fetched fetched);
void assignNumericText(automation::Variant& value, std::string_view text);
void assignDayText(automation::Variant& value, std::string_view text);

// The rows of the statement's current result.
Rowset readRowset(const StatementHandle& statement, const ::odbc::DriverFetching& fetching);
// Every result from the current one on, each a rowset or a count.
std::vector<Result> readResults(const StatementHandle& statement, const ::odbc::DriverFetching& fetching);

}  // namespace ado::odbc
