// Exports of the catalogue files and of the probe for the driver's catalogue functions.

#include <sqlext.h>

#include <cstdint>
#include <string>

#include "automation/vb_text.h"
#include "catalogue_files.h"
#include "connection_table.h"
#include "export_guard.h"
#include "odbc_functions.h"
#include "query_description.h"
#include "text_copy.h"
#include "vumo/vumo.h"

using namespace vumo;

namespace {

// Room of the callers' message texts, and of the column descriptions of GetQryColumns.
constexpr int64_t kCatalogueMessageSize = 256;
// Counts the terminating null: a description of 5999 characters still goes out, one of 6000 is
// refused.
constexpr size_t kQueryColumnsSize = 6000;

// Runs a catalogue writer on the slot's connection; its message, if any, goes to err.
template <typename Writer>
int32_t runCatalogueExport(int32_t conn, char* err, Writer&& writer) {
    // Declared outside the guard so that the failure handler and the final copy still see what the
    // writer stored before it threw.
    std::string message;
    const int32_t result = guardExportWith(
        [&] {
            DbConnection* connection = connectionTable().find(conn);
            if (connection == nullptr) {
                message = "Cannot find channel handle";
                return -1;
            }
            return writer(*connection, message);
        },
        [&](const VumoError*) {
            // A text the writer set before it threw is more exact, so the general one only fills a
            // gap.
            if (message.empty()) message = "Internal error.";
            return -1;
        });
    // With no message err is left untouched, so the caller cannot rely on it being emptied. The
    // copy depends on the message and not on the result, because an unsupported catalogue function
    // gives 0 together with a message.
    if (!message.empty()) copyBounded(err, message, kCatalogueMessageSize);
    return result;
}

// Puts each argument through textOrEmpty first, so the exports can hand on their raw pointers
// without null checks of their own.
CatalogueTarget targetOf(const char* schema, const char* name, const char* path) {
    return {textOrEmpty(schema), textOrEmpty(name), std::string(textOrEmpty(path))};
}

// Runs the writer when the driver has the catalogue function; else 0 with the message.
template <typename Writer>
int32_t writeWhenSupported(DbConnection& connection, SQLUSMALLINT function, const char* functionName,
                           std::string& message, Writer&& writer) {
    // The writer is not called at all for a function the driver lacks. That case gives 0 and not
    // the -1 of a bad handle, so the text in err is what tells the caller that nothing was
    // written.
    if (!driverSupports(connection, function)) {
        message = std::string(functionName) + " is not supported by the ODBC driver of the data source";
        return 0;
    }
    return writer();
}

}  // namespace

extern "C" {

// Collects the descriptions in a local string and copies them to out as the last step, so every
// failure leaves out as it was and explains itself through err.
int32_t GetQryColumns(int32_t conn, const char* text, char* out, char* err) {
    return runCatalogueExport(conn, err, [&](DbConnection& connection, std::string& message) {
        std::string lines;
        const int32_t result = describeQueryColumns(connection, std::string(textOrEmpty(text)), lines, message);
        // A nonzero result goes back unchanged, with the message that describeQueryColumns may
        // have set.
        if (result != 0) return result;
        // The callers' buffer has no size argument; descriptions that would overrun it are refused
        // rather than cut, since a cut list would describe another query.
        if (lines.size() >= kQueryColumnsSize) {
            // Names the longest list that is accepted, 5999 characters, which leaves one place for
            // the terminating null.
            message = "Column descriptions exceed " + std::to_string(kQueryColumnsSize - 1) + " characters.";
            return -1;
        }
        copyBounded(out, lines, kQueryColumnsSize);
        return 0;
    });
}

// Goes straight to the writer: unlike the index and key exports, this one does not ask the driver
// first whether it has the catalogue function.
int32_t GetSqlColumns(int32_t conn, const char* schema, const char* table, const char* path, char* err) {
    return runCatalogueExport(conn, err, [&](DbConnection& connection, std::string& message) {
        return writeColumnsFile(connection, targetOf(schema, table, path), message);
    });
}

int32_t GetSqlProcedureColumns(int32_t conn, const char* schema, const char* procedure, const char* path, char* err) {
    return runCatalogueExport(conn, err, [&](DbConnection& connection, std::string& message) {
        return writeParamsFile(connection, targetOf(schema, procedure, path), message);
    });
}

// Asks the driver for SQLStatistics before writing, so a driver without it gives 0 and a message
// instead of a failing call.
int32_t GetSqlIndex(int32_t conn, const char* schema, const char* table, const char* path, char* err) {
    return runCatalogueExport(conn, err, [&](DbConnection& connection, std::string& message) {
        return writeWhenSupported(connection, SQL_API_SQLSTATISTICS, "SQLStatistics", message,
                                  [&] { return writeIndexFile(connection, targetOf(schema, table, path), message); });
    });
}

int32_t GetSqlPrimaryKey(int32_t conn, const char* schema, const char* table, const char* path, char* err) {
    return runCatalogueExport(conn, err, [&](DbConnection& connection, std::string& message) {
        return writeWhenSupported(connection, SQL_API_SQLPRIMARYKEYS, "SQLPrimaryKeys", message, [&] {
            return writePrimaryKeyFile(connection, targetOf(schema, table, path), message);
        });
    });
}

// The driver is asked before side is checked, so a driver without SQLForeignKeys gives 0 even when
// side is out of range.
int32_t GetSqlForengnKey(int32_t conn, const char* schema, const char* table, const char* path, char* err,
                         int32_t side) {
    return runCatalogueExport(conn, err, [&](DbConnection& connection, std::string& message) {
        return writeWhenSupported(connection, SQL_API_SQLFOREIGNKEYS, "SQLForeignKeys", message, [&] {
            // The range is checked by hand because the cast to ForeignKeySide below accepts any
            // number: 1, 2 and 3 pass, 0 and 4 give -1.
            if (side < 1 || side > 3) {
                message = "Failed to get FK.";
                return -1;
            }
            return writeForeignKeyFile(connection, targetOf(schema, table, path), static_cast<ForeignKeySide>(side),
                                       message);
        });
    });
}

// Gives 1 for yes, 0 for no or for a failure that was thrown, and -1 for a bad handle. Only the
// bad handle and the name "All" write to msg; a question about a single function leaves it alone.
int32_t IsOdbcFunOk(int32_t conn, const char* name, char* msg) {
    return guardExportOr(0, [&] {
        DbConnection* connection = connectionTable().find(conn);
        if (connection == nullptr) {
            copyBounded(msg, "Cannot find channel handle", kCatalogueMessageSize);
            return -1;
        }
        const std::string_view function = textOrEmpty(name);
        // Matches in any letter case. The result is 1 whatever the report says, so the caller has
        // to read msg for the answer.
        if (automation::equalsNoCase(function, "All")) {
            copyBounded(msg, catalogueFunctionReport(*connection), kCatalogueMessageSize);
            return 1;
        }
        // An unknown name gives 0 just like a known function the driver lacks; the driver is only
        // asked once the name has been found.
        const std::optional<SQLUSMALLINT> known = catalogueFunctionNamed(function);
        return known && driverSupports(*connection, *known) ? 1 : 0;
    });
}

}  // extern "C"
