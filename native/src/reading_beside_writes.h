#pragma once
// A transfer that reads where it writes: on the destination's own connection, or on the
// destination's SQLite file through another connection. A result that the driver hands over
// in pieces stays open while the rows are written, and the writes must not end it:
// - SQLite: a result being stepped through keeps a read lock on the file, for which the
//   destination's commit waits in vain; a rollback of the same connection ends the result.
//   Such a read gets a static cursor, which the SQLite driver reads whole when it runs.
// - psqlODBC reading in blocks closes every cursor of its connection at a rollback, and has
//   no cursor that it reads whole: the transfer then does not roll back (TransferCommits).

namespace vumo {

class DbConnection;
class QueryObject;

// Sets the read statement up, before it runs, so that writes into destination cannot end or
// block its result.
void prepareReadBesideWrites(QueryObject& read, DbConnection& destination);

// The reader's results stay open on the destination's own connection, which a rollback
// would close.
bool readsOnDestination(const DbConnection& reader, const DbConnection& destination);

}  // namespace vumo
