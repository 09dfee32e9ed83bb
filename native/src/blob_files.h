#pragma once
// Single long values (long text, long binary, large objects) moved between one column and a
// file in chunks of at most 32,768 bytes: never held whole in memory.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vumo {

class DbConnection;

constexpr size_t kBlobChunkSize = 32768;
// Room of the caller's message text, terminator included.
constexpr size_t kBlobMessageSize = 256;

// The query that describes the column an upload writes: "SELECT column FROM table WHERE 1=2"
// from "UPDATE table SET column = ...", the names as written; none for any other statement.
std::optional<std::string> blobSizingStatement(std::string_view update);

// Uploads the file's bytes into the column of an UPDATE statement with one parameter marker.
// True on success; false with a message (never empty) on failure.
bool loadBlobFromFile(DbConnection& connection, const std::string& update, const std::string& path,
                      std::string& message);

// Writes the first column of a SELECT's first row into the file. True when the value was
// read to its end (a message may still tell of a write fault); false with a message.
bool saveBlobToFile(DbConnection& connection, const std::string& select, const std::string& path, std::string& message);

}  // namespace vumo
