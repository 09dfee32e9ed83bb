// The target types chosen from the type lists that the SQLite, PostgreSQL and MariaDB ODBC
// drivers really report (captured from the test services into fixtures).
#include "types/ado_type_table.h"
#include "types/target_type_choice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace zelk;
namespace t = zelk::ado_type;

namespace {

// The word NULL in a fixture means that the driver reported no value; an empty field stays an
// empty string, which is a different answer.
std::optional<std::string> field(const std::string& text) {
    if (text == "NULL") return std::nullopt;
    return text;
}

// Three states are kept: NULL is unknown, 1 is true and other text is false.
std::optional<bool> flag(const std::string& text) {
    if (text == "NULL") return std::nullopt;
    return text == "1";
}

// Reads one type per line, its fields parted by tabs in the order name, type number, size,
// parameters, long, fixed and auto-unique. The rows then pass through NormaliseProviderTypes, so
// the choices are tested on the normalised list.
ProviderTypeList driverTypes(const std::string& server) {
    std::ifstream file(ENGINE_TEST_FIXTURES "/provider_types_" + server + ".tsv");
    ProviderTypeList rows;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line.front() == '#') continue;
        std::vector<std::string> f;
        std::stringstream fields(line);
        // Splitting keeps an empty field between two tabs, so later fields hold their positions. A
        // line with fewer than seven fields makes f.at throw instead of shifting values.
        for (std::string part; std::getline(fields, part, '\t');) f.push_back(part);
        rows.push_back({f.at(0), std::stoi(f.at(1)), std::stoll(f.at(2)), field(f.at(3)), flag(f.at(4)), flag(f.at(5)),
                        flag(f.at(6))});
    }
    return NormaliseProviderTypes(std::move(rows));
}

// One source column with the type text expected on each server; the text must match exactly,
// including case and spacing.
struct Case {
    const char* what;
    SourceColumn source;
    const char* sqlite;
    const char* postgres;
    const char* mariadb;
};

}  // namespace

TEST(DriverTypeListsTest, ChoicesOnEachServer) {
    const ProviderTypeList sqlite = driverTypes("sqlite");
    const ProviderTypeList postgres = driverTypes("pg");
    const ProviderTypeList mariadb = driverTypes("maria");
    // A fixture that cannot be opened reads as no lines, so these checks stop the test before
    // every choice fails for the same reason.
    ASSERT_GT(sqlite.size(), 10u);
    ASSERT_GT(postgres.size(), 10u);
    ASSERT_GT(mariadb.size(), 30u);

    const int fixed = kAdFldFixed, isLong = kAdFldLong;
    // The numbers of a source are size, scale, precision and attributes. For numeric they are 19,
    // 2 and 28: PostgreSQL and MariaDB take precision and scale as (28,2), while SQLite gets text
    // one character longer than the size, char(20). A varchar of 50 keeps its length everywhere,
    // but one of 300 moves to a long text type on all three.
    const std::vector<Case> cases = {
        {"boolean", {t::kBoolean, 2, 0, 1, fixed}, "bit", "bool", "BIT"},
        {"smallint", {t::kSmallInt, 2, 0, 5, fixed}, "smallint", "int2", "SMALLINT"},
        {"integer", {t::kInteger, 4, 0, 10, fixed}, "integer", "int4", "INTEGER"},
        {"bigint", {t::kBigInt, 8, 0, 19, fixed}, "bigint", "int8", "BIGINT"},
        {"single", {t::kSingle, 4, 0, 7, fixed}, "float", "float4", "FLOAT"},
        {"double", {t::kDouble, 8, 0, 15, fixed}, "double", "float8", "DOUBLE"},
        {"numeric", {t::kNumeric, 19, 2, 28, fixed}, "char(20)", "numeric(28,2)", "NUMERIC(28,2)"},
        {"currency", {t::kCurrency, 8, 4, 19, fixed}, "char(21)", "numeric(20,2)", "NUMERIC(20,2)"},
        {"date", {t::kDBDate, 6, 0, 0, fixed}, "date", "date", "DATE"},
        {"time", {t::kDBTime, 6, 0, 0, fixed}, "time", "time", "TIME"},
        // a timestamp without zone stays without one (psqlODBC lists only timestamptz)
        {"timestamp", {t::kDBTimeStamp, 16, 0, 0, fixed}, "timestamp", "timestamp", "DATETIME"},
        {"guid", {t::kGuid, 16, 0, 0, fixed}, "char(38)", "char(38)", "CHAR(38)"},
        {"varchar(50)", {t::kVarChar, 50, 0, 0, 0}, "varchar(50)", "varchar(50)", "VARCHAR(50)"},
        {"char(10)", {t::kChar, 10, 0, 0, fixed}, "char(10)", "char(10)", "CHAR(10)"},
        {"nvarchar(40)", {t::kVarWChar, 40, 0, 0, 0}, "varchar(40)", "varchar(40)", "VARCHAR(40)"},
        {"varchar(300)", {t::kVarChar, 300, 0, 0, 0}, "text(300)", "text", "LONG VARCHAR"},
        {"text", {t::kLongVarChar, 2147483647, 0, 0, isLong}, "text(65536)", "text", "LONG VARCHAR"},
        {"binary(16)", {t::kBinary, 16, 0, 0, fixed}, "varbinary", "bytea", "BINARY(16)"},
        {"varbinary(100)", {t::kVarBinary, 100, 0, 0, 0}, "varbinary", "bytea", "VARBINARY(100)"},
        {"blob", {t::kLongVarBinary, 2147483647, 0, 0, isLong}, "longvarbinary", "bytea", "LONGBLOB"},
    };
    for (const Case& c : cases) {
        // ChooseTargetType may rewrite the column it is given, so each server starts from its own
        // copy of the case.
        SourceColumn a = c.source, b = c.source, m = c.source;
        EXPECT_EQ(ChooseTargetType(sqlite, a), c.sqlite) << c.what << " on SQLite";
        EXPECT_EQ(ChooseTargetType(postgres, b), c.postgres) << c.what << " on PostgreSQL";
        EXPECT_EQ(ChooseTargetType(mariadb, m), c.mariadb) << c.what << " on MariaDB";
    }
}
