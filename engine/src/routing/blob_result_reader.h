#pragma once
// The result of a read whose long values a grid cannot hold: each long binary value goes to a
// file of the native library's temporary folder ("BLOB" row "_" column) and its cell holds the
// file's name as bytes; long texts are read whole; large numerics and timestamps become text.

#include <memory>
#include <string>

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

namespace zelk {

// Runs query on connection and returns a client-side copy of its rows, on its first row.
// columnTypes lists the native library's type names of the columns (separated by ","), given
// for DB2 and Oracle sources only: "BLOB" columns are long binary, "CLOB" columns under an
// Oracle connection long text, and their line breaks are kept as they are. Blob files already
// written stay when a later row fails.
std::shared_ptr<ado::Recordset> ReadBlobResult(ado::Connection& connection, const std::string& query,
                                               const std::string& columnTypes);

// A text without any CR LF gets CR LF for every CR and every LF; one with a CR LF stays.
void NormaliseLineBreaks(std::string& text);

// The folder of the blob files as the native library's "TempDir" gives it ("" for the
// current folder).
std::string BlobFolder();

}  // namespace zelk
