/*
 * Sets up ODBC environments and connections. The order is fixed: an environment with its version
 * set, a connection allocated in it, then the connect call, by string or by name. Each step that
 * fails throws through check, so a Link that is returned is connected.
 */
#include "odbc/environment.h"

#include "odbc/diagnostics.h"

namespace odbc {

EnvironmentHandle makeEnvironment(Behaviour behaviour) {
    SQLHANDLE handle = SQL_NULL_HANDLE;
    check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle), SQL_HANDLE_ENV, SQL_NULL_HANDLE, "SQLAllocHandle");
    // Owned before the next call can throw, so that a failing SQLSetEnvAttr does not leak the
    // handle.
    EnvironmentHandle environment(handle);
    // ODBC wants the version before a connection is allocated in the environment. The number
    // itself travels in the pointer argument.
    const SQLULEN version = behaviour == Behaviour::Odbc2 ? SQL_OV_ODBC2 : SQL_OV_ODBC3;
    check(SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(version), 0), environment,
          "SQLSetEnvAttr");
    return environment;
}

void driverConnect(ConnectionHandle& connection, const std::string& connectionString) {
    // A copy, since SQLDriverConnect takes a pointer to non-const text.
    std::string text = connectionString;
    SQLSMALLINT completedLength = 0;
    check(SQLDriverConnect(connection.get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                           static_cast<SQLSMALLINT>(text.size()), nullptr, 0, &completedLength, SQL_DRIVER_NOPROMPT),
          connection, "SQLDriverConnect");
    // Set only after success: the mark is what makes ConnectionHandle roll back and disconnect
    // later.
    connection.markConnected();
}

void connectByName(ConnectionHandle& connection, const std::string& dataSource, const std::string& user,
                   const std::string& password) {
    // The cast only meets SQLConnect's parameter type. Taking the string by reference keeps the
    // pointer good for the whole call.
    const auto text = [](const std::string& value) {
        return reinterpret_cast<SQLCHAR*>(const_cast<char*>(value.c_str()));
    };
    check(SQLConnect(connection.get(), text(dataSource), SQL_NTS, text(user), SQL_NTS, text(password), SQL_NTS),
          connection, "SQLConnect");
    connection.markConnected();
}

Link connectByString(const std::string& connectionString, Behaviour behaviour) {
    Link link;
    link.environment = makeEnvironment(behaviour);
    link.connection = allocateConnection(link.environment.get());
    driverConnect(link.connection, connectionString);
    return link;
}

Link connectByName(const std::string& dataSource, const std::string& user, const std::string& password,
                   Behaviour behaviour) {
    Link link;
    link.environment = makeEnvironment(behaviour);
    link.connection = allocateConnection(link.environment.get());
    connectByName(link.connection, dataSource, user, password);
    return link;
}

}  // namespace odbc
