/*
 * Builds row sets and connections for tests of Oracle argument listings. argumentRows turns
 * ArgumentRow values into a seven-column row set, columnRows wraps plain values as a one-column
 * set, and openScripted returns an opened connection. The functions share no state, and none of
 * them ties rows to a connection; that is left to the caller.
 */
#pragma once
// An Oracle server's data dictionary as a scripted data source: the argument rows of
// ALL_ARGUMENTS as the dictionary gives them, on a connection opened as the database window
// opens its Oracle connection.

#include "ado/connection.h"
#include "ado/scripted_data_source.h"

#include <optional>
#include <string>
#include <vector>

namespace tarnwick::testing {

struct ArgumentRow {
    std::optional<std::string> name;  // none: a function's return value
    std::string type;
    std::string inOut;
    std::optional<int> precision = std::nullopt;
    std::optional<int> scale = std::nullopt;
};

// Positions are numbered here, not by the caller: a row without a name gets POSITION 0 and does
// not advance the counter, so a nameless result followed by A and B gives 0, 1, 2.
inline ado::testing::ScriptedRows argumentRows(const std::vector<ArgumentRow>& arguments) {
    using ado::testing::Column;
    ado::testing::ScriptedRows rows{{Column("ARGUMENT_NAME"), Column("POSITION", ado::adNumeric), Column("DATA_TYPE"),
                                     Column("DATA_LENGTH", ado::adNumeric), Column("DATA_PRECISION", ado::adNumeric),
                                     Column("DATA_SCALE", ado::adNumeric), Column("IN_OUT")},
                                    {}};
    // An absent precision or scale becomes a database null, not 0, because 0 is a real scale.
    const auto nullable = [](const std::optional<int>& value) {
        return value ? automation::Variant(std::int32_t{*value}) : automation::Variant::null();
    };
    std::int32_t position = 0;
    for (const ArgumentRow& argument : arguments) {
        // The cells must stand in the order of the columns declared above; DATA_LENGTH is null in
        // every row.
        rows.rows.push_back({argument.name ? automation::Variant(*argument.name) : automation::Variant::null(),
                             automation::Variant(argument.name ? ++position : std::int32_t{0}),
                             automation::Variant(argument.type), automation::Variant::null(),
                             nullable(argument.precision), nullable(argument.scale),
                             automation::Variant(argument.inOut)});
    }
    return rows;
}

// Rows of one column.
inline ado::testing::ScriptedRows columnRows(const std::string& column, ado::DataType type,
                                             const std::vector<automation::Variant>& values) {
    ado::testing::ScriptedRows rows{{ado::testing::Column(column, type)}, {}};
    for (const auto& value : values) rows.rows.push_back({value});
    return rows;
}

inline std::shared_ptr<ado::Connection> openScripted(const std::string& server) {
    auto con = ado::Connection::create();
    con->open("Provider=MSDAORA;User ID=scott;Password=tiger;Data Source=" + server);
    return con;
}

}  // namespace tarnwick::testing
