#include "copy_session.h"

#include <sqlext.h>

#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "copy_binary.h"
#include "db_connection.h"
#include "odbc/long_value.h"
#include "plain_insert.h"
#include "vumo_error.h"

#ifdef VUMO_WITH_LIBPQ
#include "odbc/pg_client.h"
#include "odbc/pg_session_check.h"
#endif

namespace vumo {

#ifdef VUMO_WITH_LIBPQ

namespace {

using Row = std::vector<std::optional<std::string>>;

// What the ODBC session finds for the table, in the column order of kOdbcProbe.
enum ProbeColumn {
    Qualified,
    Oid,
    Kind,
    HasRules,
    Persistence,
    Columns,
    DateStyle,
    IntervalStyle,
    TimeZone,
    kProbeColumns
};

constexpr const char* kOdbcProbe =
    "SELECT quote_ident(n.nspname) || '.' || quote_ident(c.relname), c.oid::text, c.relkind::text, "
    "c.relhasrules::text, c.relpersistence::text, (SELECT count(*) FROM pg_attribute a WHERE a.attrelid = c.oid "
    "AND a.attnum > 0 AND NOT a.attisdropped)::text, current_setting('DateStyle'), "
    "current_setting('IntervalStyle'), current_setting('TimeZone') FROM pg_class c JOIN pg_namespace n "
    "ON n.oid = c.relnamespace "
    "WHERE c.oid = to_regclass(CAST(? AS text))";

// The table seen from the second session, which takes over the ODBC session's settings.
constexpr const char* kSessionProbe =
    "SELECT c.oid::text, set_config('DateStyle', $2, false), set_config('IntervalStyle', $3, false), "
    "set_config('TimeZone', $4, false) FROM pg_class c WHERE c.oid = to_regclass($1)";

// The first row of the probe on a statement of the ODBC connection, values as text; none
// when there is no row or the probe fails (the table is then written as before).
std::optional<Row> probeOdbcSession(DbConnection& destination, const std::string& table) {
    try {
        std::unique_ptr<QueryObject> probe = destination.newStatement();
        SQLLEN length = static_cast<SQLLEN>(table.size());
        std::string value = table;
        probe->check(SQLBindParameter(probe->handle(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, value.size(), 0,
                                      value.data(), length, &length),
                     "SQLBindParameter");
        std::string text = kOdbcProbe;
        probe->check(SQLExecDirect(probe->handle(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS), "SQLExecDirect");
        if (probe->check(SQLFetch(probe->handle()), "SQLFetch") == SQL_NO_DATA) return std::nullopt;
        Row row;
        for (SQLUSMALLINT column = 1; column <= kProbeColumns; ++column)
            row.push_back(probe->guarded([&] { return odbc::readWhole(probe->handle(), column, SQL_C_CHAR); }));
        return row;
    } catch (const VumoError&) {
        // Not a table this road can serve; the write statement's own road reports any failure.
        destination.setErrorText({});
        return std::nullopt;
    }
}

bool isPlainTable(const Row& found, const PlainInsert& insert) {
    for (const auto& value : found) {
        if (!value) return false;
    }
    const bool table = *found[Kind] == "r" || *found[Kind] == "p";
    const bool columnsMatch = insert.columns || *found[Columns] == std::to_string(insert.markers);
    return table && *found[HasRules] == "false" && *found[Persistence] != "t" && columnsMatch;
}

}  // namespace

struct CopySession::Link {
    using Result = odbc::pg::Result;

    odbc::pg::Session connection;

    // Drains what the server still sends for the last command.
    void drain() { odbc::pg::drain(connection.get()); }

    CopyOutcome failure(const PGresult* result) const {
        CopyOutcome outcome;
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        // A lost connection has no SQLSTATE of the server's: it is given the class of one.
        outcome.state = state ? state : PQstatus(connection.get()) == CONNECTION_BAD ? "08006" : "";
        outcome.message = odbc::pg::failureText(connection.get(), result);
        return outcome;
    }
};

namespace {

// The second session sees the table the ODBC session found and has taken over its settings.
bool seesSameTable(PGconn* connection, const Row& found) {
    const char* parameters[] = {found[Qualified]->c_str(), found[DateStyle]->c_str(), found[IntervalStyle]->c_str(),
                                found[TimeZone]->c_str()};
    CopySession::Link::Result result{
        PQexecParams(connection, kSessionProbe, 4, nullptr, parameters, nullptr, nullptr, 0)};
    return PQresultStatus(result.get()) == PGRES_TUPLES_OK && PQntuples(result.get()) == 1 &&
           *found[Oid] == PQgetvalue(result.get(), 0, 0);
}

// The check of the second session, asked of the ODBC session; none when it cannot tell.
std::optional<odbc::pg::SessionCheck> sessionCheckOf(DbConnection& destination) {
    try {
        return odbc::pg::SessionCheck(destination.handle());
    } catch (const odbc::Error&) {
        return std::nullopt;
    }
}

// The type numbers of the columns the COPY writes, as the server describes a query of them.
std::vector<uint32_t> columnTypesOf(PGconn* connection, const std::string& table, const std::string& columns) {
    CopySession::Link::Result described{
        PQexec(connection, ("SELECT " + columns + " FROM " + table + " LIMIT 0").c_str())};
    std::vector<uint32_t> types;
    if (PQresultStatus(described.get()) != PGRES_TUPLES_OK) return types;
    for (int i = 0; i < PQnfields(described.get()); ++i) types.push_back(PQftype(described.get(), i));
    return types;
}

}  // namespace

namespace {

// A session that sees the very table that the ODBC session finds by that name, logged on as the
// ODBC connection's user, with the ODBC session's settings taken over; none when the table is
// not one the accepts check takes, or no such session can be had.
struct SessionBeside {
    std::unique_ptr<CopySession::Link> link;
    Row found;
};

template <typename Accepts>
std::optional<SessionBeside> logOnBeside(DbConnection& destination, const std::string& table, Accepts&& accepts) {
    std::optional<Row> found = probeOdbcSession(destination, table);
    if (!found || !accepts(*found)) return std::nullopt;
    const std::optional<odbc::pg::SessionCheck> sameSession = sessionCheckOf(destination);
    if (!sameSession) return std::nullopt;
    auto link = std::make_unique<CopySession::Link>();
    const ConnectionTarget& target = destination.target();
    link->connection = odbc::pg::logOnAs(target.dataSource, target.database, target.user, target.password);
    if (!link->connection || !sameSession->reachedBy(link->connection.get()) ||
        !seesSameTable(link->connection.get(), *found))
        return std::nullopt;
    return SessionBeside{std::move(link), std::move(*found)};
}

}  // namespace

std::unique_ptr<CopySession> CopySession::open(DbConnection& destination, const PlainInsert& insert) {
    std::optional<SessionBeside> beside =
        logOnBeside(destination, insert.table, [&](const Row& found) { return isPlainTable(found, insert); });
    if (!beside) return nullptr;
    const std::string& table = *beside->found[Qualified];
    std::string copy = "COPY " + table;
    if (insert.columns) copy += " (" + *insert.columns + ")";
    copy += " FROM STDIN";
    std::vector<uint32_t> types =
        columnTypesOf(beside->link->connection.get(), table, insert.columns ? *insert.columns : "*");
    return std::make_unique<CopySession>(std::move(beside->link), std::move(copy), std::move(types), table);
}

std::unique_ptr<CopySession> CopySession::openBeside(DbConnection& destination, const std::string& table,
                                                     const std::string& columns, const std::string& copyTable) {
    PlainInsert all;
    all.columns = columns;
    std::optional<SessionBeside> beside =
        logOnBeside(destination, table, [&](const Row& found) { return isPlainTable(found, all); });
    if (!beside) return nullptr;
    const std::string& found = *beside->found[Qualified];
    std::vector<uint32_t> types = columnTypesOf(beside->link->connection.get(), found, columns);
    if (types.empty()) return nullptr;
    return std::make_unique<CopySession>(std::move(beside->link), "COPY " + copyTable + " FROM STDIN", std::move(types),
                                         found);
}

bool CopySession::servesAgain(DbConnection& destination, const std::string& table, const std::string& columns) {
    PGconn* connection = link_->connection.get();
    if (refusal_ || PQstatus(connection) != CONNECTION_OK || PQtransactionStatus(connection) != PQTRANS_IDLE)
        return false;
    PlainInsert all;
    all.columns = columns;
    const std::optional<Row> found = probeOdbcSession(destination, table);
    if (!found || !isPlainTable(*found, all) || *(*found)[Qualified] != table_) return false;
    const std::optional<odbc::pg::SessionCheck> sameSession = sessionCheckOf(destination);
    return sameSession && sameSession->reachedBy(connection) && seesSameTable(connection, *found) &&
           columnTypesOf(connection, table_, columns) == columnTypes_;
}

// What the sender thread knows of the COPY it sends.
struct CopySession::Sending {
    bool open = false;
    Format format = Format::Text;
    // The server refused the COPY as it began: its rows are dropped, its end is this.
    std::optional<CopyOutcome> refused;
    // A block could not be sent: the COPY is ended as failed.
    bool broken = false;
};

void CopySession::sendBlock(Block& block, Sending& sending) {
    PGconn* connection = link_->connection.get();
    auto putData = [connection](const std::string& data) {
        return PQputCopyData(connection, data.data(), static_cast<int>(data.size())) == 1;
    };
    if (!sending.open) {
        sending = Sending{true, block.format, std::nullopt, false};
        const bool binary = block.format == Format::Binary;
        const std::string statement = binary ? copyStatement_ + " (FORMAT binary)" : copyStatement_;
        // The first COPY of a transaction opens it.
        Link::Result started{PQtransactionStatus(connection) == PQTRANS_IDLE ? PQexec(connection, "BEGIN") : nullptr};
        if (!started || PQresultStatus(started.get()) == PGRES_COMMAND_OK)
            started.reset(PQexec(connection, statement.c_str()));
        if (PQresultStatus(started.get()) != PGRES_COPY_IN) {
            sending.refused = link_->failure(started.get());
            if (!refusal_) refusal_ = sending.refused;
            link_->drain();
            return;
        }
        if (binary) sending.broken = !putData(binaryCopyHeader());
    }
    if (sending.refused || sending.broken) return;
    // A failed put makes the server refuse the COPY at its end; the outcome tells why.
    sending.broken = !putData(block.rows);
}

CopyOutcome CopySession::endCopy(Sending& sending, const char* failure) {
    if (!sending.open) return CopyOutcome{true, {}, {}};  // no rows: nothing to write
    const Sending ended = std::exchange(sending, Sending{});
    if (ended.refused) return *ended.refused;
    PGconn* connection = link_->connection.get();
    bool sent = !ended.broken;
    if (sent && !failure && ended.format == Format::Binary)
        sent = PQputCopyData(connection, binaryCopyTrailer().data(), static_cast<int>(binaryCopyTrailer().size())) == 1;
    if (!sent && !failure) failure = "the rows could not be sent";
    if (PQputCopyEnd(connection, failure) != 1) return link_->failure(nullptr);
    Link::Result result{PQgetResult(connection)};
    if (PQresultStatus(result.get()) == PGRES_COMMAND_OK) {
        link_->drain();
        return CopyOutcome{true, {}, {}};
    }
    CopyOutcome outcome = link_->failure(result.get());
    link_->drain();
    if (!refusal_) refusal_ = outcome;
    return outcome;
}

CopyOutcome CopySession::runStatement(Sending& sending, const std::string& statement) {
    if (sending.open) {
        CopyOutcome ended = endCopy(sending, nullptr);
        if (!ended.written) return ended;
    }
    // A transaction that failed already runs nothing more: its refusal is the outcome.
    if (refusal_) return *refusal_;
    PGconn* connection = link_->connection.get();
    Link::Result result{PQtransactionStatus(connection) == PQTRANS_IDLE ? PQexec(connection, "BEGIN") : nullptr};
    if (!result || PQresultStatus(result.get()) == PGRES_COMMAND_OK)
        result.reset(PQexec(connection, statement.c_str()));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        CopyOutcome outcome = link_->failure(result.get());
        link_->drain();
        refusal_ = outcome;
        return outcome;
    }
    CopyOutcome outcome{true, {}, {}};
    const char* touched = PQcmdTuples(result.get());
    outcome.rows = touched && *touched ? std::strtoll(touched, nullptr, 10) : 0;
    link_->drain();
    return outcome;
}

CopyOutcome CopySession::endTransaction(bool rollback) {
    PGconn* connection = link_->connection.get();
    const std::optional<CopyOutcome> refused = std::exchange(refusal_, std::nullopt);
    const PGTransactionStatusType status = PQtransactionStatus(connection);
    // None open: its BEGIN failed, or nothing was sent.
    if (status == PQTRANS_IDLE) return refused.value_or(CopyOutcome{true, {}, {}});
    // The session was found gone before the transaction's end was sent: the server never
    // committed it.
    if (status != PQTRANS_INTRANS && status != PQTRANS_INERROR) return link_->failure(nullptr);
    const bool commits = status == PQTRANS_INTRANS && !rollback;
    Link::Result ended{PQexec(connection, commits ? "COMMIT" : "ROLLBACK")};
    CopyOutcome outcome =
        PQresultStatus(ended.get()) == PGRES_COMMAND_OK ? CopyOutcome{commits, {}, {}} : link_->failure(ended.get());
    link_->drain();
    // A session gone before the COMMIT's answer leaves the transaction's rows in doubt.
    outcome.unknown = commits && !outcome.written && PQstatus(connection) == CONNECTION_BAD;
    // Rolled back for a COPY the server refused: that refusal tells why.
    if (!commits && refused) return *refused;
    return outcome;
}

#else  // without PostgreSQL's client library no second session is opened

struct CopySession::Link {};

std::unique_ptr<CopySession> CopySession::open(DbConnection&, const PlainInsert&) { return nullptr; }
struct CopySession::Sending {};
void CopySession::sendBlock(Block&, Sending&) {}
CopyOutcome CopySession::endCopy(Sending&, const char*) { return {}; }
CopyOutcome CopySession::runStatement(Sending&, const std::string&) { return {}; }
bool CopySession::servesAgain(DbConnection&, const std::string&, const std::string&) { return false; }
CopyOutcome CopySession::endTransaction(bool) { return {}; }
std::unique_ptr<CopySession> CopySession::openBeside(DbConnection&, const std::string&, const std::string&,
                                                     const std::string&) {
    return nullptr;
}

#endif

namespace {

// Encoded rows the reading side may have queued ahead of the sender.
constexpr size_t kQueuedBytes = 8u << 20;
// Sent blocks kept for reuse: the reading side encodes into one while others wait in the queue.
constexpr size_t kSpareBlocks = 4;

}  // namespace

void CopySession::put(std::string rows, Format format) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queuedBytes_ == 0 || queuedBytes_ + rows.size() <= kQueuedBytes; });
    queuedBytes_ += rows.size();
    queue_.push_back(Block{Block::Kind::Rows, std::move(rows), format, {}});
    changed_.notify_all();
}

std::string CopySession::emptyBlock() {
    std::lock_guard lock(mutex_);
    if (spareBlocks_.empty()) return {};
    std::string rows = std::move(spareBlocks_.back());
    spareBlocks_.pop_back();
    return rows;
}

std::future<CopyOutcome> CopySession::end() { return queueEnd(Block::Kind::EndCopy); }

std::future<CopyOutcome> CopySession::commit() { return queueEnd(Block::Kind::Commit); }

std::future<CopyOutcome> CopySession::rollback() { return queueEnd(Block::Kind::Rollback); }

std::future<CopyOutcome> CopySession::run(std::string statement) {
    return queueEnd(Block::Kind::Run, std::move(statement));
}

std::future<CopyOutcome> CopySession::queueEnd(Block::Kind kind, std::string statement) {
    std::lock_guard lock(mutex_);
    queuedBytes_ += statement.size();
    queue_.push_back(Block{kind, std::move(statement), Format::Text, {}});
    changed_.notify_all();
    return queue_.back().outcome.get_future();
}

void CopySession::abandon() {
    std::lock_guard lock(mutex_);
    while (!queue_.empty() && queue_.back().kind != Block::Kind::Commit) {
        queuedBytes_ -= queue_.back().rows.size();
        queue_.pop_back();
    }
    closing_ = true;
    changed_.notify_all();
}

void CopySession::sendBlocks() {
    Sending sending;
    for (;;) {
        Block block;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !queue_.empty() || closing_; });
            if (queue_.empty()) break;
            block = std::move(queue_.front());
            queue_.pop_front();
        }
        switch (block.kind) {
        case Block::Kind::Rows: sendBlock(block, sending); break;
        case Block::Kind::EndCopy: block.outcome.set_value(endCopy(sending, nullptr)); break;
        case Block::Kind::Run: block.outcome.set_value(runStatement(sending, block.rows)); break;
        case Block::Kind::Commit: block.outcome.set_value(endTransaction()); break;
        case Block::Kind::Rollback:
            endCopy(sending, "the transaction was rolled back");
            block.outcome.set_value(endTransaction(true));
            break;
        }
        std::lock_guard lock(mutex_);
        queuedBytes_ -= block.rows.size();
        if (block.kind == Block::Kind::Rows && spareBlocks_.size() < kSpareBlocks) {
            block.rows.clear();
            spareBlocks_.push_back(std::move(block.rows));
        }
        changed_.notify_all();
    }
    // Rows never ended and transactions never committed are given up.
    endCopy(sending, "the transfer stopped before these rows were complete");
    endTransaction(true);
}

CopySession::CopySession(std::unique_ptr<Link> link, std::string copyStatement, std::vector<uint32_t> columnTypes,
                         std::string table)
    : link_(std::move(link)),
      copyStatement_(std::move(copyStatement)),
      table_(std::move(table)),
      columnTypes_(std::move(columnTypes)),
      sender_([this] { sendBlocks(); }) {}

CopySession::~CopySession() {
    abandon();
    sender_.join();
}

}  // namespace vumo
