#include "multi_row_insert.h"

#include <sqlext.h>

#include "db_connection.h"
#include "query_object.h"
#include "vumo_error.h"

namespace vumo {
namespace {

bool isBinaryBuffer(const ColumnBuffer& buffer) { return buffer.typeTag() == -2 || buffer.typeTag() == -3; }

}  // namespace

MultiRowInsert::MultiRowInsert(DbConnection& destination, const PlainInsert& insert,
                               std::vector<ColumnDescription> descriptions)
    : destination_(destination), insert_(insert), descriptions_(std::move(descriptions)) {}

MultiRowInsert::~MultiRowInsert() = default;

std::unique_ptr<MultiRowInsert> MultiRowInsert::prepare(DbConnection& destination, const PlainInsert& insert,
                                                        std::vector<ColumnDescription> descriptions, int32_t rows) {
    if (descriptions.empty() || descriptions.size() != insert.markers || !fits(descriptions.size(), rows))
        return nullptr;
    auto insertion = std::make_unique<MultiRowInsert>(destination, insert, std::move(descriptions));
    try {
        insertion->prepareSlot(insertion->full_, rows);
    } catch (const VumoError&) {
        // The destination takes no statement of that many markers: rows go as before, and
        // its refusal is no failure of the transfer.
        destination.setErrorText({});
        return nullptr;
    }
    return insertion;
}

MultiRowInsert::Prepared& MultiRowInsert::slotFor(int32_t rows) {
    return full_.rows == 0 || full_.rows == rows ? full_ : last_;
}

void MultiRowInsert::prepareSlot(Prepared& prepared, int32_t rows) {
    if (prepared.rows == rows) return;
    prepared = Prepared{};
    prepared.statement = destination_.newStatement();
    prepared.statement->prepare(insert_.withRows(rows));
    prepared.rows = rows;
}

// Value j of row r is marker r * columns + j + 1, bound to the element of row r of buffer j.
// The last marker is bound first: the SQLite driver grows its table of markers to the
// highest number bound so far, one reallocation per new number. It also keeps the length a
// binary marker had at its first execution, so binary markers are bound again before each
// execution there.
void MultiRowInsert::bind(Prepared& prepared, std::vector<ColumnBuffer>& buffers, bool binaryOnly) {
    const size_t columns = buffers.size();
    for (int32_t row = prepared.rows - 1; row >= 0; --row) {
        for (size_t j = columns; j-- > 0;) {
            if (binaryOnly && !isBinaryBuffer(buffers[j])) continue;
            const auto marker = static_cast<SQLUSMALLINT>(static_cast<size_t>(row) * columns + j + 1);
            prepared.statement->bindInputParameter(marker, buffers[j], descriptions_[j], row);
        }
    }
    prepared.bound.remember(buffers);
}

bool MultiRowInsert::write(std::vector<ColumnBuffer>& buffers, int32_t rows, int64_t& affected) {
    Prepared& prepared = slotFor(rows);
    lastStatement_ = &prepared;
    try {
        prepareSlot(prepared, rows);
        if (!prepared.bound.matches(buffers))
            bind(prepared, buffers, false);
        else if (!destination_.bindsBinaryParameterArraysWhole())
            bind(prepared, buffers, true);
        prepared.statement->check(SQLExecute(prepared.statement->handle()), "SQLExecute");
    } catch (const VumoError&) {
        return false;
    }
    QueryObject& statement = *prepared.statement;
    SQLLEN count = 0;
    statement.check(SQLRowCount(statement.handle(), &count), "SQLRowCount");
    affected += count > 0 ? count : rows;
    return true;
}

}  // namespace vumo
