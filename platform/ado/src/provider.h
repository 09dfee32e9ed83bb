#pragma once
// What a connection asks of the provider behind it. Results are read in full at execution
// (the recordsets are client-side), so a provider returns every result of a statement at once.

#include "ado/field_info.h"
#include "ado/forward_cursor.h"
#include "ado/parameter.h"
#include "ado/schema.h"
#include "automation/variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ado {

class PackedRows;
class QueryDefinitions;

using RowValues = std::vector<automation::Variant>;

struct Rowset {
    std::vector<FieldInfo> fields;
    std::vector<RowValues> rows;
    // A statement's rows, kept compact and already of their fields' types, where a provider
    // reads them so (rows is empty then).
    std::shared_ptr<PackedRows> packed;

    std::size_t rowCount() const;
    // Every row's values, the packed ones read out.
    std::vector<RowValues> rowValues() const;
};

// One result of an execution: rows, or the count of records that a statement changed
// (-1 when the statement does not count).
struct Result {
    std::optional<Rowset> rowset;
    std::int64_t recordsAffected = -1;
};

using PropertyList = std::vector<std::pair<std::string, automation::Variant>>;

class Provider {
public:
    virtual ~Provider() = default;

    // Runs the statement with its "?" parameters bound in order; output values are written
    // back into the parameters.
    virtual std::vector<Result> execute(const std::string& sql, std::vector<ParameterInfo>& parameters) = 0;
    // Runs one statement without results (an INSERT) for every row that nextRow gives, the
    // parameters typed as given: the statement is prepared once, and the rows go in arrays
    // where the data source takes them. Returns the rows run. A row the database refuses
    // raises its failure; the rows before it are the caller's transaction to undo.
    virtual std::int64_t executeForEachRow(const std::string& sql, const std::vector<ParameterInfo>& parameters,
                                           const NextRow& nextRow) {
        std::vector<ParameterInfo> bound = parameters;
        std::vector<automation::Variant> values(parameters.size());
        std::int64_t rows = 0;
        for (; nextRow(values); ++rows) {
            for (std::size_t i = 0; i < bound.size(); ++i) bound[i].value = std::move(values[i]);
            execute(sql, bound);
        }
        return rows;
    }
    // Runs one query without parameters and reads its rows only as the cursor moves.
    virtual std::unique_ptr<ForwardCursor> openCursor(const std::string& sql) = 0;
    // The same rows as openCursor's, read by the server's bulk copy where the provider has one
    // for the query; none, with the reason in whyNot, where it has not.
    virtual std::unique_ptr<ForwardCursor> openCopyCursor(const std::string& /*sql*/, std::string& whyNot) {
        whyNot = "the connection's provider reads no rows by COPY";
        return nullptr;
    }
    // Called from another thread while execute runs: makes the running statement fail soon.
    // What needs a connection to the server of its own (a cancel request, which waits as long as
    // an unreachable server takes to fail) is left to the call it returns, if any: the caller
    // makes it after letting go of its locks, and the call holds what it needs.
    virtual std::function<void()> interrupt() = 0;
    // True when the session on the server is gone, asked of the driver now; a provider
    // without a server has none to lose.
    virtual bool sessionLost() { return false; }

    virtual void beginTransaction() = 0;
    virtual void commitTransaction() = 0;
    virtual void rollbackTransaction() = 0;

    // The properties by their OLE DB names, read once when the connection opened.
    virtual PropertyList properties() = 0;
    virtual std::string defaultDatabase() = 0;
    // Makes the catalog of that name the connection's current one.
    virtual void setDefaultDatabase(const std::string& name) = 0;
    // The rows of the schema rowset; restriction filtering is the caller's.
    virtual Rowset schema(SchemaEnum kind, const std::vector<automation::Variant>& restrictions) = 0;
    // The columns rowset with at least the fields that name and place each column
    // (columnNameFields); a provider that reads those alone spares the catalogue's other work.
    virtual Rowset columnNames(const std::vector<automation::Variant>& restrictions) {
        return schema(adSchemaColumns, restrictions);
    }
    // A name quoted as the data source quotes identifiers.
    virtual std::string quoteIdentifier(const std::string& name) = 0;
    // The query definitions the database keeps, where it keeps any (a desktop database).
    virtual QueryDefinitions* queryDefinitions() { return nullptr; }
    // Whether statements reach tables, columns and indexes by name without regard to ASCII
    // case (a desktop database): restrictions on names then match as the statements do.
    virtual bool namesIgnoreCase() const { return false; }
};

}  // namespace ado
