// The alias's connections, opened on first use: the ADO connection (reopened through
// Microsoft's Oracle driver for Oracle sources reached by another driver), the native link,
// the dBase folder connection and the second Oracle connection; and the facts read through
// them.

#include "aliases/db_alias.h"

#include "ado/connection.h"
#include "ado/session_loss.h"
#include "aliases/alias_connection_strings.h"
#include "aliases/vumo_link.h"
#include "automation/vb_text.h"
#include "storage/result_helpers.h"
#include "system/odbc_dsn_classification.h"
#include "zelk/engine_errors.h"
#include "zelk/registry_access.h"
#include "zelk/user_interface.h"

namespace zelk {
namespace {

constexpr std::size_t kShortServiceName = 8;

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

std::string oracleServicePrompt(const std::string& server) {
    return "Oracle service " + server + " cannot be connected.\r\n" + "If the name is truncated, enter the complete" +
           " name and click OK to try again. Or click cancel to quite.\r\n" +
           "Please note that this is only a temporary solution," + "the service name will not be saved by Tarnwick." +
           " You do better use a shorter service name (<=8 characters).";
}

// A failure of the second opening through Microsoft's Oracle driver, with the service name
// the user gave: it reaches the caller without the message box of the other failures.
struct SecondOracleAttemptFailure {
    std::exception_ptr error;
};

}  // namespace

// A connection whose session on the server is gone (the server restarted or ended it) is
// closed and opened again with the alias's definition before the next operation is sent, so
// that the operation runs on the new session; an operation that met the loss has failed and is
// not repeated. The server is asked at every lookup, however soon after the last one, in the
// cheapest round trip the driver offers (odbc/connection_loss.h): a session lost meanwhile on
// any road, a killed one too, is found before anything is sent on it. The ADO connection opens
// again in the same object, for those who hold it for an operation; when that fails (the
// server is still down) the object stays, closed, and each later lookup tries once more,
// failing alike until the server is back. A connection within a transaction stays as it is for
// the transaction's owner to end: no statement of a transaction runs on a session that did not
// begin it.
std::shared_ptr<ado::Connection> DbAlias::AdoConnection() {
    if (adoConnection_ && !adoConnection_->inTransaction()) {
        if (ado::sessionLost(*adoConnection_, true)) {
            adoConnection_->close();
            adoReopenDue_ = true;
        }
        if (adoReopenDue_) OpenAdoConnection();
    }
    if (!adoConnection_) OpenAdoConnection();
    return adoConnection_;
}

std::shared_ptr<VumoLink> DbAlias::NativeLink() {
    // the lost link gives its slot back when its last user lets it go
    if (nativeLink_ && !nativeLink_->InTransaction() && nativeLink_->IsLost(true)) nativeLink_.reset();
    if (!nativeLink_) OpenNativeLink();
    return nativeLink_;
}

bool DbAlias::HasDefaultDatabase(const ado::Connection& connection) {
    try {
        connection.defaultDatabase();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string DbAlias::oracleServerOfDsn(std::string server) const {
    std::string location;
    std::string driverFile;
    ClassifyOdbcDsn(dsn_, location, driverFile);
    return location.empty() ? server : location;
}

void DbAlias::readConnectionFacts(std::string& step) {
    step = "Cannot get Data Source Name";
    if (dataSourceName_.empty()) dataSourceName_ = GetConnectionProperty(*adoConnection_, "Data Source Name");
    step = "Cannot get DBMS Name";
    if (dbmsName_.empty())
        dbmsName_ = automation::UCase(automation::Trim(GetConnectionProperty(*adoConnection_, "DBMS Name")));
    step = "Cannot get Driver Name";
    if (driverName_.empty()) driverName_ = GetConnectionProperty(*adoConnection_, "Driver Name");
    if (HasDefaultDatabase(*adoConnection_)) {
        step = "Cannot get DefaultDatabase";
        if (defaultDatabase_.empty()) defaultDatabase_ = adoConnection_->defaultDatabase();
    }
}

void DbAlias::reopenOracleConnection() {
    const std::string server = oracleServerOfDsn(GetConnectionProperty(*adoConnection_, "Server Name"));
    adoConnection_->close();
    try {
        adoConnection_->open(OracleDriverConnectionString(server, uid_, pwd_));
    } catch (const std::exception&) {
        // A server name of exactly eight characters may have been cut: the user may give it whole.
        if (server.size() != kShortServiceName) throw;
        const auto answer = messages_->Input(oracleServicePrompt(server), "Oracle Service Name");
        if (!answer || answer->size() <= kShortServiceName) throw;
        try {
            adoConnection_->open(OracleDriverConnectionString(oracleServerOfDsn(*answer), uid_, pwd_));
        } catch (...) {  // any failure is kept, to be raised again where it is awaited
            throw SecondOracleAttemptFailure{std::current_exception()};
        }
    }
}

bool DbAlias::openWithAliasString() {
    if (!dsn_.empty())
        adoConnection_->open(DsnConnectionString(dsn_, uid_, pwd_, database_));
    else if (IsDesktopDatabaseFile(database_))
        adoConnection_->open(AccessConnectionString(database_));
    else
        return false;
    return true;
}

void DbAlias::OpenAdoConnection() {
    if (adoConnection_ && adoConnection_->state() == ado::adStateOpen) return;
    std::string step = "Cannot open database";
    const bool reopening = adoReopenDue_ && adoConnection_;
    if (!adoConnection_) adoConnection_ = ado::Connection::create();
    try {
        // Any other alias (a file) keeps a connection object that is never opened.
        if (!openWithAliasString()) return;
        readConnectionFacts(step);
        // Oracle reached through another driver is reopened through Microsoft's.
        if (!contains(driverName_, "MSORCL") && contains(automation::UCase(dbmsName_), "ORACLE"))
            reopenOracleConnection();
        step = "Cannot do DBMSToDbType";
        if (dbType_.empty()) dbType_ = DBMSToDbType(dbmsName_);
        adoReopenDue_ = false;
    } catch (const SecondOracleAttemptFailure& failure) {
        abandonFailedOpening(reopening);
        std::rethrow_exception(failure.error);
    } catch (...) {  // any failure is raised again after this
        abandonFailedOpening(reopening);
        messages_->Show(step + "\r\n" + CurrentErrorDescription());
        ReRaiseError();
    }
}

// A new connection that failed to open is dropped; one that the alias opens again after its
// session was lost stays, closed, for the next lookup to try again.
void DbAlias::abandonFailedOpening(bool reopening) {
    if (!reopening) {
        adoConnection_.reset();
        return;
    }
    if (adoConnection_->state() == ado::adStateOpen) adoConnection_->close();
}

void DbAlias::OpenNativeLink() {
    if (nativeLink_) return;
    try {
        const std::string connection = NativeConnectionString(dsn_, uid_, pwd_, database_);
        nativeLink_ = std::make_shared<VumoLink>();
        nativeLink_->Connect(connection);
        if (dataSourceName_.empty()) dataSourceName_ = nativeLink_->GetProperty("DATA_SOURCE_NAME");
        if (dbmsName_.empty()) dbmsName_ = nativeLink_->GetProperty("DBMS_NAME");
        if (driverName_.empty()) driverName_ = nativeLink_->GetProperty("DRIVER_NAME");
        if (defaultDatabase_.empty()) defaultDatabase_ = nativeLink_->GetProperty("DATABASE_NAME");
        if (dbType_.empty()) dbType_ = DBMSToDbType(dbmsName_);
    } catch (...) {  // any failure is raised again after this
        // A link that connected closes its slot as it goes.
        nativeLink_.reset();
        throw;
    }
}

void DbAlias::CloseAdoConnection() {
    adoReopenDue_ = false;
    if (!adoConnection_) return;
    const auto connection = std::move(adoConnection_);
    if (connection->state() == ado::adStateOpen) connection->close();
}

void DbAlias::CloseNativeLink() {
    if (!nativeLink_) return;
    const auto link = std::move(nativeLink_);
    if (link->IsConnected()) link->Disconnect();
}

std::shared_ptr<ado::Connection> DbAlias::OpenDbaseConnection() {
    // No ODBC driver for dBase files exists on this system: the tables of a dBase folder are
    // read by the desktop database's dBase table module through the alias's external
    // reference. The alias has no connection of its own, so its DBMS name, connection
    // properties and indexes are empty.
    dbaseTried_ = true;
    return dbaseConnection_;
}

std::string DbAlias::DbmsName() {
    if (dbmsName_.empty()) OpenDbaseConnection();
    return dbmsName_;
}

std::string DbAlias::ReadDbProperty(const std::string& propName) {
    // The password is not a fact of the source: code that builds a connection from it asks
    // ConnectionPassword.
    if (propName == "tide leaF") return {};
    if (propName == "DATABASE_NAME" && IsOdbcServer()) {
        std::string value = NativeLink()->GetProperty("DATABASE_NAME");
        if (value != defaultDatabase_) defaultDatabase_ = value;
        return value;
    }
    // A dBase folder has no connection of its own (OpenDbaseConnection): no facts either.
    if (propName == "IDENTIFIER_QUOTE_CHAR")
        return isDbaseType() ? std::string() : NativeLink()->GetProperty("IDENTIFIER_QUOTE_CHAR");
    // asked of the native link, the session that runs the statements of a server's alias; the
    // desktop databases and files read no escapes
    if (propName == "BACKSLASH_ESCAPES") return IsOdbcServer() ? NativeLink()->GetProperty(propName) : "N";
    if (propName == "ZELK_CHANNEL_TYPE") {
        switch (ChannelType()) {
        case kChannelJet: return "IS_JET";
        case kChannelFile: return "THROUGH_JET:" + dbType_;
        case kChannelOdbc: return "IS_NON_MS_ODBC";
        default: return {};
        }
    }
    const auto connection = contains(automation::LCase(dbType_), "dbase") ? OpenDbaseConnection() : AdoConnection();
    return connection ? GetConnectionProperty(*connection, propName) : std::string();
}

std::string DbAlias::ReadKeywords() {
    try {
        return NativeLink()->GetKeywords();
    } catch (const std::exception&) {
        return {};
    }
}

std::shared_ptr<ado::Connection> DbAlias::GetOraObdcCon() {
    if (!oracleConnection_) {
        oracleConnection_ = ado::Connection::create();
        std::string errmsg;
        OpenOraConnection(oracleConnection_, "Oracle", errmsg);
    }
    return oracleConnection_->state() == ado::adStateOpen ? oracleConnection_ : nullptr;
}

void DbAlias::OpenOraConnection(std::shared_ptr<ado::Connection>& con, const std::string& ODBC_Driver_By,
                                std::string& errmsg) {
    errmsg.clear();
    try {
        const std::string server = oracleServerOfDsn({});
        if (automation::UCase(ODBC_Driver_By) == "OLEDB") {
            con->open(OracleOleDbConnectionString(uid_, pwd_, server));
            return;
        }
        std::string message;
        const std::string oracleDsn = FindOracleDsnServer(dsn_, message);
        if (oracleDsn.empty())
            RaiseTextError(
                "Some fields might be CLOB/BLOB, which cannot be processed correctly by the ODBC driver "
                "for this DSN. Please redefine your DSN through Oracle ODBC driver and try again.");
        con->open(OracleDsnConnectionString(uid_, oracleDsn, pwd_));
    } catch (const automation::EngineError& error) {
        errmsg = error.description();
        throw;
    }
}

}  // namespace zelk
