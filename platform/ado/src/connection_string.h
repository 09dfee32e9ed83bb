#pragma once
// Connection strings: "key=value" pairs separated by ";", a value optionally in braces or
// quotes, and the choice of the provider that a string names.

#include "sqltext/connection_string.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ado {

using ConnectionString = sqltext::ConnectionString;

// Raises a ProviderError ("Invalid connection string: ...") for a string that cannot be read
// (an unclosed brace or quote, a pair without a value or a name).
ConnectionString parseConnectionString(std::string_view text);

enum class ProviderKind { Odbc, DesktopDatabase };

struct ProviderChoice {
    ProviderKind kind;
    std::string odbcConnectionString;  // for ODBC: the values the driver gets, as ODBC writes them
    std::string dataSource;            // the DSN, or the database file for the desktop provider
};

// Finds the ODBC data source that reaches an Oracle server (for "Provider=MSDAORA").
using OracleLookup = std::function<std::optional<std::string>(const std::string& server)>;

// Chooses the provider for a connection string and the user and password given to Open
// (they fill UID and PWD when the string has none). Raises ADO's "provider cannot be found"
// for a provider that is not here, and for an Oracle server without a data source.
ProviderChoice chooseProvider(std::string_view text, const std::string& user, const std::string& password,
                              const OracleLookup& findOracle = {});

}  // namespace ado
