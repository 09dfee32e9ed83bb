/*
 * Turns a statement text into a slot whose parameters are already described, so that the caller's
 * arrays can be bound to it one parameter at a time. prepareStatement counts the markers and
 * leaves a ParameterSet on the statement; bindParameterArray finds that set through the slot
 * number, and the first binding fixes the array size for the others. The driver keeps the
 * addresses it is given and reads them at execution, so the value arrays must live until then.
 * executeOnce takes no slot, and its statement ends with the call.
 */
#include "prepared_statements.h"

#include <sqlext.h>

#include "db_connection.h"
#include "sql_text.h"
#include "vumo_error.h"

namespace vumo {
namespace {

// Asked only for a text without markers. The match is case-sensitive and may lie anywhere in the
// text.
bool namesCatalogueFunction(const std::string& text) {
    return text.find("SQLPrimaryKey") != text.npos || text.find("SQLForeignKey") != text.npos ||
           text.find("SQLTables") != text.npos;
}

// The columns a write statement feeds its markers into, described by a query that returns
// no row; none when the statement does not show them.
std::optional<std::vector<ColumnDescription>> describeFedColumns(DbConnection& connection, const std::string& text) {
    // Without a derived query the caller falls back on the driver's own description of the
    // parameters.
    const std::optional<std::string> describeQuery = derivedDescribeQuery(text);
    if (!describeQuery) return std::nullopt;
    std::unique_ptr<QueryObject> describer = connection.newStatement();
    describer->execDirectCommitted(*describeQuery);
    return describer->describeResultColumns();
}

}  // namespace

// The local pointer owns the statement until the last line, so an exception on the way frees it
// and takes no slot. Markers inside quotes do not count: "VALUES ('?', ?)" has one.
int32_t prepareStatement(DbConnection& connection, const std::string& text) {
    std::unique_ptr<QueryObject> statement = connection.newStatement();
    const int markers = countOutsideQuotes(text, '?');
    if (markers > 0) {
        // Counts are compared before the text goes to a driver that would refuse it.
        std::optional<std::vector<ColumnDescription>> fed = describeFedColumns(connection, text);
        if (fed && static_cast<int>(fed->size()) != markers) raiseError(ErrorCode::BadParameterCount);
        statement->prepare(text);
        // The driver can describe parameters only of a prepared text, so this fallback has to
        // follow prepare.
        std::vector<ColumnDescription> parameters = fed ? std::move(*fed) : statement->describeParameters();
        if (static_cast<int>(parameters.size()) != markers) raiseError(ErrorCode::BadParameterCount);
        statement->setParameters(std::make_unique<ParameterSet>(std::move(parameters)));
    } else if (namesCatalogueFunction(text)) {
        // The text is only stored here; the driver does not see it.
        statement->setPseudoStatement(text);
    } else {
        statement->prepare(text);
    }
    return connection.addStatement(std::move(statement));
}

int32_t executeOnce(DbConnection& connection, const std::string& text) noexcept {
    std::unique_ptr<QueryObject> statement;
    try {
        statement = connection.newStatement();
    } catch (...) {  // nothing may leave this noexcept function
        return codeValue(ErrorCode::InvalidHandle);
    }
    try {
        // A refused text comes back as a negative code and not as an exception, so it has to be
        // tested here as well as caught below.
        if (statement->execDirectCommitted(text) < 0) return codeValue(ErrorCode::SqlError);
        SQLLEN rows = 0;
        statement->check(SQLRowCount(statement->handle(), &rows), "SQLRowCount");
        // A count beyond 32 bits is capped: 3000000000 rows are returned as 2147483647.
        return rows < 0 ? 0 : static_cast<int32_t>(std::min<SQLLEN>(rows, INT32_MAX));
    } catch (...) {  // nothing may leave this noexcept function
        return codeValue(ErrorCode::SqlError);
    }
}

int32_t bindParameterArray(DbConnection& connection, int32_t stmt, const ParameterArray& array) noexcept {
    constexpr int32_t kFailed = -1;
    try {
        QueryObject* statement = connection.findStatement(stmt);
        if (statement == nullptr || statement->parameters() == nullptr || array.arraySize < 1) return kFailed;
        ParameterSet& set = *statement->parameters();
        // The array size and the status arrays belong to the whole statement, so they are set up
        // before its first binding, and later calls must bring the same size.
        if (!set.anyBound()) {
            set.startArrays(array.arraySize);
            statement->setParamArrayMode(array.arraySize, set.statuses(), set.rowsProcessed());
        } else if (array.arraySize != set.arraySize()) {
            return kFailed;
        }
        // The range test stands first because binding() is then asked only for a number the set
        // has.
        if (array.number < 1 || array.number > set.count() || set.binding(array.number).bound) return kFailed;
        const std::optional<ParameterType> type = parameterTypeOfWord(array.typeWord);
        if (!type || array.values == nullptr) return kFailed;
        // A "char" array comes with one more level of indirection, so it is the pointer found
        // there that is bound and tested for null.
        void* values = type->characters ? *static_cast<void**>(array.values) : array.values;
        if (values == nullptr || (type->characters && array.elementLength < 1)) return kFailed;

        ParameterBinding& binding = set.binding(array.number);
        binding.arraySize = array.arraySize;
        binding.elementLength = array.elementLength;
        binding.type = *type;
        binding.callerLengths = array.lengths;
        // The driver reads one SQLLEN per row, which is wider than the caller's 32-bit lengths on
        // 64-bit systems, so the binding has its own array. SQL_NTS marks text that ends at its
        // terminator. The driver keeps the address of this array, so it must not be resized once
        // bound.
        binding.lengths.assign(static_cast<size_t>(array.arraySize), type->characters ? SQL_NTS : 0);

        const ColumnDescription& description = set.description(array.number);
        SQLULEN columnSize = description.columnSize;
        // A text column described without a size takes the element length: with elements of 51
        // bytes the size becomes 51.
        if (columnSize == 0 && type->characters) columnSize = static_cast<SQLULEN>(array.elementLength);
        // For text this is also the distance between rows: with 21 bytes per element the third row
        // starts at byte 42. ODBC ignores it for fixed-size types.
        const SQLLEN bufferLength = type->characters ? array.elementLength : 0;
        statement->check(SQLBindParameter(statement->handle(), static_cast<SQLUSMALLINT>(array.number), SQL_PARAM_INPUT,
                                          type->cType, description.sqlType, columnSize, description.decimalDigits,
                                          values, bufferLength, binding.lengths.data()),
                         "SQLBindParameter");
        // Marked only after the driver has accepted the binding, so a parameter whose binding
        // failed can be tried again.
        set.markBound(array.number);
        return 0;
    } catch (...) {  // nothing may leave this noexcept function
        return kFailed;
    }
}

}  // namespace vumo
