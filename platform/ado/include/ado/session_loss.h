#pragma once
// Whether a connection's session on its server is gone, for the owner that opens it again.

namespace ado {

class Connection;

// True for an open connection whose session on the server is gone: its last failure said so,
// or the driver does when asked now (a session that ended while the connection stood idle is
// found without running anything). A closed connection has no session to lose.
bool sessionLost(const Connection& connection);

}  // namespace ado
