#pragma once
// The rows of one ODBC catalogue function, read column by column as texts and numbers, and
// the text file they are written to.

#include <sql.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "c_file.h"
#include "odbc/diagnostics.h"
#include "odbc/handle.h"

namespace vumo {

class DbConnection;

class CatalogueCursor {
public:
    enum class Fetch { Row, End, Error };

    // Allocates a statement on the connection; check with the bool operator.
    explicit CatalogueCursor(DbConnection& connection);

    explicit operator bool() const { return static_cast<bool>(statement_); }
    SQLHSTMT handle() const { return statement_.get(); }

    // The shared ODBC check of a catalogue call named call on this cursor; raises odbc::Error.
    SQLRETURN check(SQLRETURN rc, const char* call) { return odbc::check(rc, statement_, call); }

    Fetch fetch();
    // Closes the cursor so that the statement can run another catalogue function.
    void close();

    // A column of the current row; none when it is NULL or cannot be read.
    std::optional<std::string> text(SQLUSMALLINT column);
    std::optional<int32_t> number(SQLUSMALLINT column);

private:
    odbc::StatementHandle statement_;
};

// A catalogue file: lines ending in CR LF.
class CatalogueFile {
public:
    explicit CatalogueFile(const std::string& path) : file_(openCFile(path, "wb")) {}
    explicit operator bool() const { return static_cast<bool>(file_); }
    void line(std::string_view text);

private:
    CFile file_;
};

// "Y" for a nullable value of every kind but 0 (no nulls), as the catalogue files write it.
std::string_view nullableFlag(std::optional<int32_t> nullable);

// A decimal number, or the empty text for NULL.
std::string numberText(std::optional<int32_t> value);

}  // namespace vumo
