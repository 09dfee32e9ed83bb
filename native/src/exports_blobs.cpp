// Exports of the blob files: one long value from a file into a column, or from a column into
// a file.

#include <cstdint>
#include <string>

#include "blob_files.h"
#include "connection_table.h"
#include "export_guard.h"
#include "text_copy.h"
#include "vumo/vumo.h"

using namespace vumo;

namespace {

// Runs a blob operation on the slot's connection: -1 for a bad slot (message untouched),
// else 1 or 0 with the operation's message in the caller's text.
template <typename Operation>
int32_t runBlobOperation(int32_t conn, char* message, Operation&& operation) {
    DbConnection* connection = connectionTable().find(conn);
    if (connection == nullptr) return -1;
    std::string text;
    const int32_t done = guardExportWith([&] { return operation(*connection, text) ? 1 : 0; },
                                         [&](const VumoError*) {
                                             if (text.empty()) text = "Error: out of memory.";
                                             return 0;
                                         });
    copyBounded(message, text, kBlobMessageSize);
    return done;
}

}  // namespace

extern "C" {

int32_t LoadBlobFromFile(const char* update, const char* path, int32_t conn, char* message) {
    return runBlobOperation(conn, message, [&](DbConnection& connection, std::string& text) {
        return loadBlobFromFile(connection, std::string(textOrEmpty(update)), std::string(textOrEmpty(path)), text);
    });
}

int32_t SaveBlobToFile(const char* select, const char* path, int32_t conn, char* message) {
    return runBlobOperation(conn, message, [&](DbConnection& connection, std::string& text) {
        return saveBlobToFile(connection, std::string(textOrEmpty(select)), std::string(textOrEmpty(path)), text);
    });
}

}  // extern "C"
