#pragma once
// Whether a connection's session on its server is gone, for the owner that opens it again.

namespace ado {

class Connection;

// True for an open connection whose session on the server is gone: its last failure said so,
// an earlier check found it, or the driver says so when asked now. The driver is asked (a round
// trip to the server on psqlODBC and on MariaDB's driver) only when a call on the connection
// failed since it was last asked, or when askServer says so: a session that ended since the
// last call is then found without running anything. A closed connection has no session to
// lose.
bool sessionLost(const Connection& connection, bool askServer);

}  // namespace ado
