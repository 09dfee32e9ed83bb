#pragma once
// The blob tests' tables: one with a long text and a long binary column on each of the test
// services' databases, filled with values bound as parameters.

#include "routing_test_support.h"

#include "automation/variant.h"

#include <string>
#include <vector>

namespace zelk::test_support {

// One alias of the routing fixture and its database's own spelling of long columns.
struct BlobServer {
    std::string alias;
    std::shared_ptr<ado::Connection> server;
    std::string longText;     // "clob", "text", "longtext"
    std::string longBinary;   // "blob", "bytea", "longblob"
    std::string emptyBinary;  // a literal of an empty binary value
};

class BlobFixture : public RoutingFixture {
protected:
    // The SQLite file, PostgreSQL and MariaDB, in that order.
    std::vector<BlobServer> blobServers() const;
    // "id integer primary key, note <long text>, body <long binary>" and the extra columns.
    std::string createBlobTable(const BlobServer& server, const std::string& stem, const std::string& extra = {});
    // Inserts a row whose note and body are bound as parameters (Null values as null).
    static void insertBlobRow(const BlobServer& server, const std::string& table, int id,
                              const automation::Variant& note, const automation::Variant& body);
    // The bytes of the body and the note of the row, read on the server's own connection.
    static automation::Variant cell(const BlobServer& server, const std::string& table, int id,
                                    const std::string& column);
};

// Reproducible bytes of every value 0 to 255.
std::string randomBytes(std::size_t size, unsigned seed);
// Non-ASCII text with CR LF line breaks, size bytes long.
std::string longUtf8Text(std::size_t size);
automation::Variant bytesValue(const std::string& bytes);
// The bytes of a file; the test fails when it cannot be read.
std::string wholeFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace zelk::test_support
