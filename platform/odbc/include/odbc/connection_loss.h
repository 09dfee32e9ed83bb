#pragma once
// Whether a connection's session on its server is gone (the server restarted, or ended the
// session): by the failure a driver reported, and by asking the driver before a statement is
// sent. An owner that finds its connection lost drops it and connects again.

#include "odbc/diagnostics.h"

#include <sql.h>

#include <string_view>
#include <vector>

namespace odbc {

// True when a record of a failure says the connection is gone: the communication-link
// SQLSTATEs (08S01, 08003, 08006, 57P01) or the drivers' own texts for it (psqlODBC's "server
// closed the connection unexpectedly" comes as HY000).
bool isConnectionLoss(std::string_view sqlState, std::string_view message);
bool isConnectionLoss(const std::vector<DiagnosticRecord>& records);

// True when the driver says the connection is dead (SQL_ATTR_CONNECTION_DEAD; a driver that
// does not answer is taken at its word that nothing failed). MariaDB Connector/ODBC pings the
// server for the answer. psqlODBC answers only what an earlier call found, so for it (probe
// true) a session that died meanwhile is found by sending the empty statement ";": the server
// runs nothing, and the failed send makes the driver say dead.
bool connectionLost(SQLHDBC connection, bool probe);

}  // namespace odbc
