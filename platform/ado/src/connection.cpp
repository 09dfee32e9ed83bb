#include "ado/connection.h"

#include "ado/ado_error.h"
#include "ado/forward_cursor.h"
#include "ado/recordset.h"
#include "ado/session_loss.h"
#include "connection_core.h"
#include "connection_string.h"
#include "execution_source.h"
#include "odbc/block_reading.h"
#include "odbc/connection_loss.h"
#include "odbc/driver_connection_text.h"
#include "odbc/odbc_provider.h"
#include "odbc/oracle_data_source.h"
#include "odbc/sqlite_busy_wait.h"
#include "provider_opener.h"
#include "running_statement.h"
#include "schema_rowsets.h"
#include "sqlite/sqlite_provider.h"

#include <algorithm>
#include <mutex>

namespace ado {
namespace {

[[noreturn]] void raiseConnectionError(std::int32_t number) {
    throw automation::EngineError(number, kConnectionSource, standardDescription(number));
}

// The string as the driver reads it, with the keys the program adds for the data source's
// driver, unless the connection string or the data source sets them itself: a forward-only
// cursor must not make the driver hold its whole result (psqlODBC reads in blocks), and the
// SQLite3 driver waits for a locked file as long as every SQLite connection of the program.
// None when the driver cannot read a value back as itself (a password with a blank at an end
// for MariaDB's driver) and the string says no more than the data source, user id and password,
// which the driver then takes as they stand; a value that neither way can say, such as a user id
// holding ";" for psqlODBC, whose block reading needs keys of the text, fails the opening, named
// without the value.
std::optional<std::string> driverTextOf(const ProviderChoice& choice, const ConnectionString& given) {
    std::string keys;
    const auto add = [&](const char* key, const std::optional<std::string>& addition) {
        if (addition && !given.has(key)) keys += ";" + *addition;
    };
    add("UseDeclareFetch", ::odbc::blockReadingKeys(choice.dataSource));
    add("Timeout", ::odbc::sqliteBusyTimeoutKeysOf(choice.odbcConnectionString));
    try {
        if (keys.empty()) return ::odbc::driverConnectionTextOrNames(given.pairs());
        return ::odbc::driverConnectionText(given.pairs()) + keys;
    } catch (const ::odbc::UnwritableValue& error) {
        raiseProviderError(kProviderFailure, kConnectionSource, error.what(), "08001");
    }
}

std::unique_ptr<Provider> openProvider(const ProviderChoice& choice) {
    if (choice.kind == ProviderKind::DesktopDatabase)
        return std::make_unique<sqlite::SqliteProvider>(choice.dataSource);
    const ConnectionString given = parseConnectionString(choice.odbcConnectionString);
    return std::make_unique<odbc::OdbcProvider>(driverTextOf(choice, given), given, choice.dataSource);
}

Properties propertiesOf(Provider& provider) {
    std::vector<Property> items;
    for (auto& [name, value] : provider.properties()) items.push_back({name, value});
    return Properties(std::move(items));
}

std::mutex& openerMutex() {
    static std::mutex mutex;
    return mutex;
}

ProviderOpener& installedOpener() {
    static ProviderOpener opener;
    return opener;
}

// A provider's cursor whose every move runs as the connection's statements run: under the
// thread's cancellation, and with a failure put into the connection's Errors. A slow query
// may spend its time in any fetch (SQLite works out its first row at the first move). A move
// on a thread that reads ahead leaves the Errors to the connection's thread: the failure goes
// there when the reader reaches it.
class InterruptibleCursor final : public ForwardCursor {
public:
    InterruptibleCursor(std::shared_ptr<ConnectionCore> core, std::unique_ptr<ForwardCursor> cursor)
        : core_(std::move(core)), cursor_(std::move(cursor)) {}

    const std::vector<FieldInfo>& fields() const override { return cursor_->fields(); }
    bool moveNext() override {
        return core_->guarded([&](Provider& provider) {
            return runInterruptibly(provider, [&](Provider&) { return cursor_->moveNext(); });
        });
    }
    bool moveNextInto(std::vector<automation::Variant>& row) override {
        return core_->guarded([&](Provider& provider) {
            return runInterruptibly(provider, [&](Provider&) { return cursor_->moveNextInto(row); });
        });
    }
    bool moveNextAhead(std::vector<automation::Variant>& row) override {
        return runInterruptibly(core_->requireProvider(), [&](Provider&) { return cursor_->moveNextInto(row); });
    }
    [[noreturn]] void raiseReachedFailure(const std::exception_ptr& failure) override { core_->raiseReached(failure); }
    const std::vector<automation::Variant>& values() const override { return cursor_->values(); }
    const automation::Variant& value(std::size_t column) const override { return cursor_->value(column); }
    bool holdsSameStoredValue(std::size_t column, const ForwardCursor& other) const override {
        const auto* wrapped = dynamic_cast<const InterruptibleCursor*>(&other);
        return cursor_->holdsSameStoredValue(column, wrapped ? *wrapped->cursor_ : other);
    }

private:
    std::shared_ptr<ConnectionCore> core_;
    std::unique_ptr<ForwardCursor> cursor_;
};

// Commits or rolls back the connection's transaction. The server ends the transaction of a
// lost session with the session: when the end fails for that, the connection is no longer
// within a transaction and its owner may open it again. A transaction whose end failed on a
// live session stays open.
template <typename End>
void endTransaction(const Connection& connection, End end) {
    ConnectionCore& core = *connection.core();
    try {
        core.guarded(end);
    } catch (const automation::EngineError&) {
        if (sessionLost(connection, false)) core.inTransaction = false;
        throw;
    }
    core.inTransaction = false;
}

}  // namespace

ProviderOpener replaceProviderOpener(ProviderOpener opener) {
    std::lock_guard lock(openerMutex());
    std::swap(installedOpener(), opener);
    return opener;
}

std::unique_ptr<Provider> openThroughOpener(const std::string& connectionString) {
    ProviderOpener opener;
    {
        std::lock_guard lock(openerMutex());
        opener = installedOpener();
    }
    return opener ? opener(connectionString) : nullptr;
}

Provider& ConnectionCore::requireProvider() {
    if (!provider) raiseConnectionError(error::adErrObjectClosed);
    return *provider;
}

Connection::Connection() : core_(std::make_shared<ConnectionCore>()) {}

Connection::~Connection() = default;

void Connection::setConnectionString(const std::string& text) {
    if (core_->provider) raiseConnectionError(error::adErrObjectOpen);
    connectionString_ = text;
}

ObjectState Connection::state() const { return core_->provider ? adStateOpen : adStateClosed; }

void Connection::open(const std::string& connectionString, const std::string& user, const std::string& password) {
    if (core_->provider) raiseConnectionError(error::adErrObjectOpen);
    if (!connectionString.empty()) connectionString_ = connectionString;
    core_->errors.clear();
    try {
        auto provider = openThroughOpener(connectionString_);
        if (!provider)
            provider = openProvider(chooseProvider(connectionString_, user, password, odbc::findOracleDataSource));
        core_->properties = propertiesOf(*provider);
        core_->provider = std::move(provider);
    } catch (const ProviderError& failure) {
        core_->errors.assign(failure.records());
        throw;
    }
}

void Connection::close() {
    if (!core_->provider) raiseConnectionError(error::adErrObjectClosed);
    // Recordsets opened here keep the old core and find it closed; this connection starts anew.
    auto errors = core_->errors;
    core_->provider.reset();
    core_ = std::make_shared<ConnectionCore>();
    core_->errors = std::move(errors);
}

std::shared_ptr<Recordset> Connection::execute(const std::string& commandText, std::int64_t* recordsAffected,
                                               std::int32_t options) {
    std::vector<ParameterInfo> none;
    auto first = executeStatement(core_, commandText, none, recordsAffected);
    if (options != adOptionUnspecified && (options & adExecuteNoRecords)) return nullptr;
    return first;
}

std::unique_ptr<ForwardCursor> Connection::openForwardCursor(const std::string& query) {
    auto cursor = core_->guarded([&](Provider& provider) {
        return runInterruptibly(provider, [&](Provider& running) { return running.openCursor(query); });
    });
    return std::make_unique<InterruptibleCursor>(core_, std::move(cursor));
}

std::unique_ptr<ForwardCursor> Connection::openCopyCursor(const std::string& query, std::string& whyNot) {
    auto cursor = core_->guarded([&](Provider& provider) { return provider.openCopyCursor(query, whyNot); });
    if (!cursor) return nullptr;
    return std::make_unique<InterruptibleCursor>(core_, std::move(cursor));
}

std::int32_t Connection::beginTrans() {
    core_->guarded([](Provider& provider) { provider.beginTransaction(); });
    core_->inTransaction = true;
    return 1;
}

void Connection::commitTrans() {
    endTransaction(*this, [](Provider& provider) { provider.commitTransaction(); });
}

void Connection::rollbackTrans() {
    endTransaction(*this, [](Provider& provider) { provider.rollbackTransaction(); });
}

bool Connection::inTransaction() const { return core_->inTransaction; }

bool sessionLost(const Connection& connection, bool askServer) {
    ConnectionCore& core = *connection.core();
    if (!core.provider) return false;
    const bool failureSaidLost = std::any_of(core.errors.begin(), core.errors.end(), [](const Error& error) {
        return ::odbc::isConnectionLoss(error.sqlState, error.description);
    });
    if (failureSaidLost || core.sessionGone) return true;
    if (askServer || core.failedSinceLossCheck) {
        core.failedSinceLossCheck = false;
        core.sessionGone = core.provider->sessionLost();
    }
    return core.sessionGone;
}

const Properties& Connection::properties() const {
    if (!core_->provider) raiseConnectionError(error::adErrObjectClosed);
    return core_->properties;
}

std::string Connection::defaultDatabase() const {
    return core_->guarded([](Provider& provider) { return provider.defaultDatabase(); });
}

void Connection::setDefaultDatabase(const std::string& name) {
    core_->guarded([&](Provider& provider) { provider.setDefaultDatabase(name); });
}

const Errors& Connection::errors() const { return core_->errors; }

QueryDefinitions& Connection::queryDefinitions() {
    QueryDefinitions* queries = core_->guarded([](Provider& provider) { return provider.queryDefinitions(); });
    if (!queries)
        raiseProviderError(error::adErrFeatureNotAvailable, kConnectionSource,
                           "Only a desktop database keeps query definitions.");
    return *queries;
}

bool Connection::namesIgnoreCase() const { return core_->provider && core_->provider->namesIgnoreCase(); }

std::shared_ptr<Recordset> Connection::openSchema(SchemaEnum schema,
                                                  const std::vector<automation::Variant>& restrictions) {
    auto rowset = core_->guarded([&](Provider& provider) {
        auto rows = provider.schema(schema, restrictions);
        applyRestrictions(schema, rows, restrictions, provider.namesIgnoreCase());
        return rows;
    });
    return recordsetOf(std::move(rowset));
}

}  // namespace ado
