#include "copy_out_cursor.h"

#include "../field_value.h"
#include "ado/cancellation.h"
#include "automation/decimal.h"
#include "odbc/pg_binary.h"
#include "odbc/pg_client.h"
#include "odbc/pg_session_check.h"
#include "odbc/result_columns.h"
#include "odbc_results.h"

#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace ado::odbc {

#ifdef TARNWICK_WITH_LIBPQ

namespace {

namespace pg = ::odbc::pg;
using automation::Variant;
using Fetched = ResultReader::Fetched;

// How a column's binary values become the driver's values.
enum class Decoding { Truth, TruthText, Integer, Single, Double, Numeric, Text, Bytes, Stamp, DayText };

// The decoding of a column of the type that the driver reads as fetched; none where the two do
// not meet (a boolean the driver reads as a number, say).
std::optional<Decoding> decodingOf(std::uint32_t type, Fetched fetched) {
    switch (type) {
    case pg::kBool:
        if (fetched == Fetched::Truth) return Decoding::Truth;
        if (fetched == Fetched::Text) return Decoding::TruthText;  // psqlODBC's BoolsAsChar: "1" or "0"
        return std::nullopt;
    case pg::kInt2:
    case pg::kInt4:
    case pg::kInt8: return fetched == Fetched::Integer ? std::optional(Decoding::Integer) : std::nullopt;
    case pg::kFloat4: return fetched == Fetched::Real ? std::optional(Decoding::Single) : std::nullopt;
    case pg::kFloat8: return fetched == Fetched::Real ? std::optional(Decoding::Double) : std::nullopt;
    case pg::kNumeric: return fetched == Fetched::Numeric ? std::optional(Decoding::Numeric) : std::nullopt;
    case pg::kText:
    case pg::kVarchar:
    case pg::kBpchar: return fetched == Fetched::Text ? std::optional(Decoding::Text) : std::nullopt;
    case pg::kBytea: return fetched == Fetched::Bytes ? std::optional(Decoding::Bytes) : std::nullopt;
    case pg::kTimestamp: return fetched == Fetched::Stamp ? std::optional(Decoding::Stamp) : std::nullopt;
    case pg::kDate: return fetched == Fetched::DayText ? std::optional(Decoding::DayText) : std::nullopt;
    default: return std::nullopt;
    }
}

struct FreeCopyData {
    void operator()(char* data) const { PQfreemem(data); }
};
using CopyData = std::unique_ptr<char, FreeCopyData>;

[[noreturn]] void raiseCopyFailure(const std::string& text) {
    raiseProviderError(kProviderFailure, kOdbcProviderSource, "The rows could not be read by COPY: " + text);
}

void decode(Decoding decoding, std::string_view bytes, Variant& value) {
    switch (decoding) {
    case Decoding::Truth: value = Variant(!bytes.empty() && bytes[0] != 0); return;
    case Decoding::TruthText: assignText(value, !bytes.empty() && bytes[0] != 0 ? "1" : "0"); return;
    case Decoding::Integer:
        switch (bytes.size()) {
        case 2: value = Variant(std::int64_t{pg::readBig<std::int16_t>(bytes.data())}); return;
        case 4: value = Variant(std::int64_t{pg::readBig<std::int32_t>(bytes.data())}); return;
        case 8: value = Variant(pg::readBig<std::int64_t>(bytes.data())); return;
        default: break;
        }
        break;
    case Decoding::Single:
        if (bytes.size() != 4) break;
        value = Variant(pg::doubleOfReal(std::bit_cast<float>(pg::readBig<std::uint32_t>(bytes.data()))));
        return;
    case Decoding::Double:
        if (bytes.size() != 8) break;
        value = Variant(std::bit_cast<double>(pg::readBig<std::uint64_t>(bytes.data())));
        return;
    case Decoding::Numeric:
        // Straight from the digits where a Decimal holds the number; NaN, the infinities, a
        // number beyond a Decimal and a scale it rounds take the text road the driver's values do.
        if (const auto number =
                pg::scaledNumeric(bytes, automation::Decimal::kMaxScale, automation::Decimal::kMaxMantissa)) {
            value = Variant(*automation::Decimal::fromScaled(number->mantissa, number->scale, number->negative));
            return;
        }
        if (const std::optional<std::string> text = pg::numericText(bytes)) {
            assignNumericText(value, *text);
            return;
        }
        break;
    case Decoding::Text: assignText(value, bytes); return;
    case Decoding::Bytes: assignBytes(value, bytes); return;
    case Decoding::Stamp:
        if (bytes.size() != 8) break;
        assignStamp(value, pg::timestampOfMicroseconds(pg::readBig<std::int64_t>(bytes.data())), Fetched::Stamp);
        return;
    case Decoding::DayText:
        if (bytes.size() != 4) break;
        assignDayText(value, pg::dateText(pg::readBig<std::int32_t>(bytes.data())));
        return;
    }
    raiseCopyFailure("a value of " + std::to_string(bytes.size()) + " bytes is not of its column's type");
}

// Sends the client library's cancel request: on a connection of its own to the server, which
// may take as long as an unreachable server takes to fail, so never under a lock.
void sendCancel(PGcancel& cancel) {
    char failure[256];
    PQcancel(&cancel, failure, sizeof failure);
}

}  // namespace

struct KeptCopySession::State {
    // What interruptReads() reaches of a cursor's COPY.
    struct Read {
        // shared with a cancel request on its way, which may outlive the cursor
        std::shared_ptr<PGcancel> cancel;
        std::atomic<bool> moving = false;  // a move of the cursor runs
        bool interrupted = false;          // a cancel is sent; guarded by mutex
    };

    std::mutex mutex;
    pg::Session idle;                       // checked against the connection, no command running
    std::optional<std::string> searchPath;  // the search path taken over on it
    std::vector<Read*> reads;               // of the open cursors, guarded by mutex
};

namespace {

// A session lent by the kept one; back to it when the cursor gives it back, closed otherwise.
struct LentSession {
    pg::Session session;
    std::optional<std::string> searchPath;  // none taken over yet
    bool kept = false;                      // logged on before this cursor, so possibly lost since

    void giveBack(const std::weak_ptr<KeptCopySession::State>& owner) {
        if (const auto state = owner.lock()) {
            const std::scoped_lock lock(state->mutex);
            keepIn(*state);
        }
    }
    // The caller holds the state's lock.
    void keepIn(KeptCopySession::State& state) {
        if (!session || PQstatus(session.get()) != CONNECTION_OK || PQtransactionStatus(session.get()) != PQTRANS_IDLE)
            return;
        if (state.idle) return;  // another cursor's session is kept already
        state.idle = std::move(session);
        state.searchPath = std::move(searchPath);
    }
};

class CopyOutCursor final : public ForwardCursor {
public:
    CopyOutCursor(LentSession session, const std::shared_ptr<KeptCopySession::State>& owner,
                  std::vector<FieldInfo> fields, std::vector<Decoding> decodings)
        : lent_(std::move(session)),
          owner_(owner),
          fields_(std::move(fields)),
          decodings_(std::move(decodings)),
          values_(fields_.size()) {
        if (PGcancel* cancel = PQgetCancel(lent_.session.get())) read_.cancel.reset(cancel, &PQfreeCancel);
        const std::scoped_lock lock(owner->mutex);
        owner->reads.push_back(&read_);
    }
    // A COPY not read to its end ends with its session, which is closed: the server stops
    // sending. A COPY read to its end leaves the session to the next read, unless a cancel was
    // sent to it: the server may still act on that later, on whatever the session runs then.
    ~CopyOutCursor() override {
        const auto state = owner_.lock();
        if (!state) return;
        const std::scoped_lock lock(state->mutex);
        std::erase(state->reads, &read_);
        if (ended_ && !failed_ && !read_.interrupted) lent_.keepIn(*state);
    }
    CopyOutCursor(const CopyOutCursor&) = delete;
    CopyOutCursor& operator=(const CopyOutCursor&) = delete;

    const std::vector<FieldInfo>& fields() const override { return fields_; }
    const std::vector<Variant>& values() const override { return values_; }
    bool moveNext() override { return moveNextInto(values_); }
    bool moveNextInto(std::vector<Variant>& row) override {
        const Moving moving(read_.moving);
        // A Cancel that came after this move's statement began but before it was marked as
        // moving found nothing to interrupt; the move sends it itself. Either this sees the
        // request or interruptReads() sees the move (both flags are sequentially consistent).
        if (!ended_ && cancellationRequested()) interruptOwnRead();
        if (!started_) awaitStart();
        while (!ended_) {
            char* received = nullptr;
            const int length = PQgetCopyData(session(), &received, 0);
            const CopyData data(received);
            if (length == -1) {
                finish();
                break;
            }
            if (length < 0) fail(pg::failureText(session(), nullptr));
            std::string_view rest(received, static_cast<std::size_t>(length));
            if (!headerRead_) rest = afterHeader(rest);
            if (rest.empty()) continue;
            if (readRow(rest, row)) return true;
        }
        return false;
    }

private:
    // Marks a move as running while it lives: interruptReads() cancels only a COPY being read.
    struct Moving {
        explicit Moving(std::atomic<bool>& flag) : flag_(flag) { flag_.store(true); }
        ~Moving() { flag_.store(false); }
        Moving(const Moving&) = delete;
        Moving& operator=(const Moving&) = delete;
        std::atomic<bool>& flag_;
    };

    PGconn* session() const { return lent_.session.get(); }

    // The cancel that interruptReads() would have sent, sent by the reading thread; the server
    // ends the COPY with an error, which the move raises.
    void interruptOwnRead() {
        if (!read_.cancel) return;
        {
            const auto state = owner_.lock();
            std::unique_lock<std::mutex> lock;
            if (state) lock = std::unique_lock(state->mutex);
            read_.interrupted = true;
        }
        sendCancel(*read_.cancel);
    }

    [[noreturn]] void fail(const std::string& text) {
        failed_ = true;
        raiseCopyFailure(text);
    }

    // The server's answer to the COPY, which it sends with the first rows: after it has worked
    // out the whole result, for one that it sorts.
    void awaitStart() {
        started_ = true;
        const pg::Result answer{PQgetResult(session())};
        if (PQresultStatus(answer.get()) == PGRES_COPY_OUT) return;
        ended_ = true;
        const std::string failure = pg::failureText(session(), answer.get());
        pg::drain(session());
        fail(failure);
    }

    std::string_view afterHeader(std::string_view data) {
        constexpr std::size_t kFixed = pg::kBinarySignature.size() + 8;  // flags and extension length
        if (data.size() < kFixed || data.substr(0, pg::kBinarySignature.size()) != pg::kBinarySignature)
            fail("the server's data does not start as binary COPY data does");
        const auto extension = static_cast<std::size_t>(pg::readBig<std::int32_t>(data.data() + kFixed - 4));
        if (data.size() < kFixed + extension) fail("the header of the server's data is cut short");
        headerRead_ = true;
        return data.substr(kFixed + extension);
    }

    // The tuple's values into row; false for the trailer.
    bool readRow(std::string_view data, std::vector<Variant>& row) {
        if (data.size() < 2) fail("a row is cut short");
        const auto count = pg::readBig<std::int16_t>(data.data());
        if (count == -1) return false;
        if (static_cast<std::size_t>(count) != fields_.size())
            fail("a row has " + std::to_string(count) + " values instead of " + std::to_string(fields_.size()));
        row.resize(fields_.size());
        std::size_t at = 2;
        for (std::size_t column = 0; column < fields_.size(); ++column) {
            if (data.size() < at + 4) fail("a row is cut short");
            const auto length = pg::readBig<std::int32_t>(data.data() + at);
            at += 4;
            if (length < 0) {
                row[column] = Variant::null();
                continue;
            }
            if (data.size() < at + static_cast<std::size_t>(length)) fail("a row is cut short");
            try {
                decode(decodings_[column], data.substr(at, static_cast<std::size_t>(length)), row[column]);
            } catch (...) {  // the COPY is left unread: its session goes
                failed_ = true;
                throw;
            }
            at += static_cast<std::size_t>(length);
        }
        return true;
    }

    void finish() {
        ended_ = true;
        const pg::Result result{PQgetResult(session())};
        const bool done = PQresultStatus(result.get()) == PGRES_COMMAND_OK;
        const std::string failure = done ? std::string() : pg::failureText(session(), result.get());
        pg::drain(session());
        if (!done) fail(failure);
    }

    LentSession lent_;
    std::weak_ptr<KeptCopySession::State> owner_;
    KeptCopySession::State::Read read_;
    std::vector<FieldInfo> fields_;
    std::vector<Decoding> decodings_;
    std::vector<Variant> values_;
    bool started_ = false;  // the server's answer to the COPY came
    bool headerRead_ = false;
    bool ended_ = false;
    bool failed_ = false;
};

// The first row of a query through the ODBC connection, each value as its text.
std::vector<std::string> odbcRow(SQLHDBC connection, const ::odbc::DriverFetching& fetching, const std::string& sql) {
    StatementHandle statement = ::odbc::allocateStatement(connection);
    check(SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                        static_cast<SQLINTEGER>(sql.size())),
          statement, "SQLExecDirect");
    ResultReader reader(statement, fetching);
    RowValues row;
    std::vector<std::string> texts;
    if (!reader.next(row)) return texts;
    for (const Variant& value : row) texts.push_back(value.stringValue() ? *value.stringValue() : std::string());
    return texts;
}

// A new session that reaches the same database of the same running server as the same user
// as the ODBC connection; none, with the reason, otherwise.
pg::Session logOnBeside(SQLHDBC connection, const CopyLogOn& logOn, std::string& whyNot) {
    std::optional<pg::SessionCheck> sameSession;
    try {
        sameSession.emplace(connection);
    } catch (const ::odbc::Error&) {
        whyNot = "the data source is not a PostgreSQL one";
        return nullptr;
    }
    pg::Session session = pg::logOnAs(logOn.dataSource, logOn.database, logOn.user, logOn.password);
    if (!session) {
        whyNot = "no session of PostgreSQL's client library logs on to the data source";
        return nullptr;
    }
    if (!sameSession->reachedBy(session.get())) {
        whyNot = "the client library's session reaches another server, database or user than the data source";
        return nullptr;
    }
    return session;
}

// The kept session when there is one idle, else a new one.
LentSession borrow(KeptCopySession::State& state, SQLHDBC connection, const CopyLogOn& logOn, std::string& whyNot) {
    {
        const std::scoped_lock lock(state.mutex);
        if (state.idle) return {std::move(state.idle), std::move(state.searchPath), true};
    }
    return {logOnBeside(connection, logOn, whyNot), std::nullopt, false};
}

// The failure of a step on the client library's session: the session was lost (its server
// restarted since the kept session logged on) when it is no longer connected.
bool lost(const LentSession& lent) { return lent.kept && PQstatus(lent.session.get()) != CONNECTION_OK; }

}  // namespace

KeptCopySession::KeptCopySession() : state_(std::make_shared<State>()) {}
KeptCopySession::~KeptCopySession() = default;

// PQcancel may be called from any thread, while another one waits on the session. The cancels
// are taken under the lock, marked as sent so that no session that may still receive one is lent
// again, and sent after it (again at each call: one that reached the server before it read the
// COPY is lost).
std::function<void()> KeptCopySession::interruptReads() {
    std::vector<std::shared_ptr<PGcancel>> cancels;
    {
        const std::scoped_lock lock(state_->mutex);
        for (State::Read* read : state_->reads) {
            if (!read->cancel || !read->moving.load()) continue;
            read->interrupted = true;
            cancels.push_back(read->cancel);
        }
    }
    if (cancels.empty()) return {};
    return [cancels = std::move(cancels)] {
        for (const std::shared_ptr<PGcancel>& cancel : cancels) sendCancel(*cancel);
    };
}

std::unique_ptr<ForwardCursor> openCopyOutCursor(SQLHDBC connection, const ::odbc::DriverFetching& fetching,
                                                 const CopyLogOn& logOn, KeptCopySession& kept,
                                                 const std::string& query, std::string& whyNot) {
    // Names in the query find what they find on the ODBC connection.
    std::vector<std::string> path;
    try {
        path = odbcRow(connection, fetching, "SELECT current_setting('search_path')");
    } catch (const ::odbc::Error&) {
        whyNot = "the data source is not a PostgreSQL one";
        return nullptr;
    }
    if (path.empty()) {
        whyNot = "the client library's session cannot take over the search path of the data source's";
        return nullptr;
    }
    // The fields as the driver describes them.
    StatementHandle described = ::odbc::allocateStatement(connection);
    const std::string none = query + " LIMIT 0";
    check(SQLExecDirect(described.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(none.c_str())),
                        static_cast<SQLINTEGER>(none.size())),
          described, "SQLExecDirect");
    const ResultReader reader(described, fetching);

    // A kept session found lost is replaced once by a new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        LentSession lent = borrow(*kept.state_, connection, logOn, whyNot);
        if (!lent.session) return nullptr;
        if (!lent.searchPath || *lent.searchPath != path[0]) {
            const char* const setting[] = {path[0].c_str()};
            const pg::Result taken{PQexecParams(lent.session.get(), "SELECT set_config('search_path', $1, false)", 1,
                                                nullptr, setting, nullptr, nullptr, 0)};
            if (lost(lent)) continue;
            if (PQresultStatus(taken.get()) != PGRES_TUPLES_OK) {
                whyNot = "the client library's session cannot take over the search path of the data source's";
                return nullptr;
            }
            lent.searchPath = path[0];
        }

        // The types the server gives.
        const pg::Result types{PQexec(lent.session.get(), none.c_str())};
        if (lost(lent)) continue;
        if (PQresultStatus(types.get()) != PGRES_TUPLES_OK ||
            static_cast<std::size_t>(PQnfields(types.get())) != reader.fields().size()) {
            whyNot = "the client library's session describes the query otherwise: " +
                     pg::failureText(lent.session.get(), types.get());
            lent.giveBack(kept.state_);
            return nullptr;
        }
        std::vector<Decoding> decodings;
        for (std::size_t i = 0; i < reader.fields().size(); ++i) {
            const std::optional<Decoding> decoding =
                decodingOf(PQftype(types.get(), static_cast<int>(i)), reader.fetchedAs(i));
            if (!decoding) {
                whyNot = "the column " + reader.fields()[i].name + " is of a type whose binary form is not read";
                lent.giveBack(kept.state_);
                return nullptr;
            }
            decodings.push_back(*decoding);
        }

        // Sent, not awaited: the server answers the COPY only together with its first rows, so
        // the cursor's first move waits for the answer, where Cancel reaches it.
        const std::string copy = "COPY (" + query + ") TO STDOUT (FORMAT binary)";
        if (PQsendQuery(lent.session.get(), copy.c_str()) != 1) {
            if (lost(lent)) continue;
            whyNot = "the COPY cannot be sent: " + pg::failureText(lent.session.get(), nullptr);
            return nullptr;
        }
        return std::make_unique<CopyOutCursor>(std::move(lent), kept.state_, reader.fields(), std::move(decodings));
    }
    whyNot = "the client library's session was lost and cannot log on again";
    return nullptr;
}

#else  // without PostgreSQL's client library no rows are read by COPY

struct KeptCopySession::State {};

KeptCopySession::KeptCopySession() = default;
KeptCopySession::~KeptCopySession() = default;
std::function<void()> KeptCopySession::interruptReads() { return {}; }

std::unique_ptr<ForwardCursor> openCopyOutCursor(SQLHDBC, const ::odbc::DriverFetching&, const CopyLogOn&,
                                                 KeptCopySession&, const std::string&, std::string& whyNot) {
    whyNot = "the program is built without PostgreSQL's client library";
    return nullptr;
}

#endif

}  // namespace ado::odbc
