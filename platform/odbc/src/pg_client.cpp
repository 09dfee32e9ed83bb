/*
 * Opens libpq sessions from the settings of an ODBC data source and helps with the commands run on
 * them. logOnAs reads odbc.ini but lets the caller's database, user and password take precedence;
 * drain and failureText deal with what a command leaves behind.
 */
#include "odbc/pg_client.h"

#ifdef TARNWICK_WITH_LIBPQ

#include "odbc/data_sources.h"

#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

namespace odbc::pg {
namespace {

// Data sources spell the same setting in several ways, so the keys are tried in order and the
// first with a value wins.
std::string dataSourceValue(const std::string& dataSource, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        std::string value = profileString(dataSource, key, "odbc.ini");
        if (!value.empty()) return value;
    }
    return {};
}

}  // namespace

Session logOnAs(const std::string& dataSource, const std::string& database, const std::string& user,
                const std::string& password) {
    // These strings must live until the connection is made, because settings holds pointers into
    // them.
    const std::string values[] = {
        dataSourceValue(dataSource, {"Servername", "Server"}),
        dataSourceValue(dataSource, {"Port"}),
        database.empty() ? dataSourceValue(dataSource, {"Database"}) : database,
        user.empty() ? dataSourceValue(dataSource, {"Username", "UID", "User"}) : user,
        password.empty() ? dataSourceValue(dataSource, {"Password", "PWD"}) : password,
        dataSourceValue(dataSource, {"SSLmode"}),
    };
    const char* const names[] = {"host", "port", "dbname", "user", "password", "sslmode"};
    std::vector<const char*> keys, settings;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        // A setting that is left out falls back to libpq's own default.
        if (values[i].empty()) continue;
        keys.push_back(names[i]);
        settings.push_back(values[i].c_str());
    }
    for (const auto& [key, value] : {std::pair{"client_encoding", "UTF8"}, std::pair{"connect_timeout", "10"}}) {
        keys.push_back(key);
        settings.push_back(value);
    }
    // libpq finds the end of the arrays by the null key.
    keys.push_back(nullptr);
    settings.push_back(nullptr);
    Session session{PQconnectdbParams(keys.data(), settings.data(), 0)};
    // The caller learns only that logging on failed; the reason goes with the session.
    if (!session || PQstatus(session.get()) != CONNECTION_OK) return nullptr;
    return session;
}

// libpq takes the next command only after PQgetResult has returned null.
void drain(PGconn* session) {
    while (Result rest{PQgetResult(session)}) {
    }
}

std::string failureText(PGconn* session, const PGresult* result) {
    std::string text = result && *PQresultErrorMessage(result) ? PQresultErrorMessage(result) : PQerrorMessage(session);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace odbc::pg

#endif
