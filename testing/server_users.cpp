/*
 * Makes a login of its own on a test server and drops it again. The constructor connects as the
 * data source's own user and keeps that link open, because the destructor needs it for the drops.
 * The quoting rules for literals are read from the same link, so it has to be there before the
 * first statement is built.
 */
#include "server_users.h"

#include "odbc/diagnostics.h"
#include "odbc/driver_info.h"
#include "sqltext/literals.h"

#include <sqlext.h>

namespace tarnwick::testing {

ServerUser::ServerUser(const DataSource& server, const std::string& password, const std::string& name)
    : admin_(odbc::connectByString(server.odbcConnectionString())),
      source_{server.server, server.name, name.empty() ? uniqueName("tw_user") : name, password} {
    const std::string user = literal(source_.user);
    if (server.server == Server::Postgres) {
        const std::string role = "\"" + source_.user + "\"";
        execute("CREATE ROLE " + role + " LOGIN PASSWORD " + literal(password));
        execute("GRANT ALL ON SCHEMA public TO " + role);
        return;
    }
    const std::string database = "`" + odbc::infoText(admin_.connection.get(), SQL_DATABASE_NAME) + "`";
    // MariaDB takes user and host together as one account, so the user is made and granted its
    // rights once for each host.
    for (const char* host : {"'127.0.0.1'", "'localhost'"}) {
        execute("CREATE USER " + user + "@" + host + " IDENTIFIED BY " + literal(password));
        execute("GRANT ALL ON " + database + ".* TO " + user + "@" + host);
    }
}

ServerUser::~ServerUser() {
    try {
        if (source_.server == Server::Postgres) {
            const std::string role = "\"" + source_.user + "\"";
            // PostgreSQL refuses to drop a role that still owns objects or holds rights, such as
            // the grant on the public schema, so these go first.
            execute("DROP OWNED BY " + role);
            execute("DROP ROLE " + role);
        } else {
            for (const char* host : {"'127.0.0.1'", "'localhost'"})
                execute("DROP USER " + literal(source_.user) + "@" + host);
        }
    } catch (const odbc::Error&) {
        // a session of the user still open keeps it; the run's servers go with the run
    }
}

void ServerUser::execute(const std::string& sql) const {
    odbc::StatementHandle statement = odbc::allocateStatement(admin_.connection.get());
    // SQLExecDirect takes a pointer to non-const text, hence the copy.
    std::string text = sql;
    odbc::check(SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS), statement,
                "SQLExecDirect");
}

std::string ServerUser::literal(const std::string& text) const {
    return sqltext::textLiteral(text, odbc::literalRules(admin_.connection.get()));
}

}  // namespace tarnwick::testing
