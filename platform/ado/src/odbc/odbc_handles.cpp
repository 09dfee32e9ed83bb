/*
 * Allocates each ODBC handle under its parent, and disconnects a connection before its member
 * handle is freed, since ODBC refuses to free one still connected.
 */
#include "odbc_handles.h"

#include "odbc_check.h"

namespace ado::odbc {

template <SQLSMALLINT HandleType>
Handle<HandleType>::Handle(SQLSMALLINT, SQLHANDLE parent) {
    // A failed allocation leaves its records on the parent, so check is given the parent and its
    // type.
    SQLSMALLINT parentType = HandleType == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV;
    check(SQLAllocHandle(HandleType, parent, &handle_), parentType, parent, "SQLAllocHandle");
}

template class Handle<SQL_HANDLE_ENV>;
template class Handle<SQL_HANDLE_DBC>;
template class Handle<SQL_HANDLE_STMT>;

ConnectionHandle::ConnectionHandle(SQLHANDLE environment) : handle_(SQL_HANDLE_DBC, environment) {}

ConnectionHandle::~ConnectionHandle() {
    if (connected_) SQLDisconnect(handle_.get());
}

}  // namespace ado::odbc
