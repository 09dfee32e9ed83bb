/*
 * Gives blob tests one table layout on three databases by splicing each server's own type names
 * into shared SQL. A test walks blobServers, creates a table, inserts rows through an ADO command
 * and reads single cells back over the same connection. The free functions supply contents fully
 * determined by a seed or a size, and move raw bytes to and from files.
 */
#include "blob_test_support.h"

#include "ado/command.h"
#include "storage/result_helpers.h"

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace zelk::test_support {

std::vector<BlobServer> BlobFixture::blobServers() const {
    return {{"lite", liteServer_, "clob", "blob", "X''"},
            {"pg", pgServer_, "text", "bytea", "'\\x'::bytea"},
            {"maria", mariaServer_, "longtext", "longblob", "X''"}};
}

std::string BlobFixture::createBlobTable(const BlobServer& server, const std::string& stem, const std::string& extra) {
    const std::string table = uniqueName(stem);
    createTable(*server.server, server.alias, table,
                "id integer primary key, note " + server.longText + ", body " + server.longBinary + extra, {});
    return table;
}

void BlobFixture::insertBlobRow(const BlobServer& server, const std::string& table, int id,
                                const automation::Variant& note, const automation::Variant& body) {
    std::vector<automation::Variant> values{automation::Variant(id)};
    std::string statement = "insert into " + table + " (id, note, body) values (?, ";
    // Addresses, not values, tell note from body, so the two arguments must be distinct objects. A
    // Null goes into the SQL as null and adds no parameter: a Null note with a set body gives
    // "values (?, null, ?)" and two bound values, id and body.
    for (const automation::Variant* value : {&note, &body}) {
        statement += value->isNull() ? "null" : "?";
        statement += value == &note ? ", " : ")";
        if (!value->isNull()) values.push_back(*value);
    }
    auto command = ado::Command::create();
    command->setActiveConnection(server.server);
    command->setCommandText(statement);
    command->execute(nullptr, values, ado::adExecuteNoRecords);
}

automation::Variant BlobFixture::cell(const BlobServer& server, const std::string& table, int id,
                                      const std::string& column) {
    const OpenRowset row(
        server.server->execute("select " + column + " from " + table + " where id = " + std::to_string(id)));
    // An id without a row yields a default-constructed Variant instead of an error.
    if (row->eof()) return {};
    return row->fields().item(std::size_t{0}).value();
}

std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    // The C++ standard fixes the output of mt19937, so a seed gives the same bytes with every
    // library.
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

std::string longUtf8Text(std::size_t size) {
    const std::string piece = "K\xC3\xB6ln \xE2\x82\xAC 'x', \"y\"\r\n";
    std::string text;
    while (text.size() + piece.size() <= size) text += piece;
    // The piece is 20 bytes long, so size 50 gives two pieces and ten z. Padding with ASCII
    // instead of cutting a piece keeps the text valid UTF-8.
    text.append(size - text.size(), 'z');
    return text;
}

automation::Variant bytesValue(const std::string& bytes) {
    return automation::Variant(automation::ByteArray(bytes.begin(), bytes.end()));
}

std::string wholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // A non-fatal failure: the test is marked failed but goes on with an empty string.
        ADD_FAILURE() << path << " cannot be read";
        return {};
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are handed to the
    // file before the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace zelk::test_support
