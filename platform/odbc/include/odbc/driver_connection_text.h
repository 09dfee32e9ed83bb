#pragma once
// Connection strings written for the driver that reads them. The driver manager reads a value
// in braces as ODBC says ("}}" inside stands for "}") and hands the string over as it is; each
// driver then reads the values its own way:
// - psqlODBC reads a password in braces as ODBC says, but decodes one outside braces as a URL
//   ("+" is a blank, "%41" is "A"); any other value it takes up to the next ";" as it stands,
//   and it keeps the braces of a value in braces as part of it;
// - the MariaDB driver reads braces as ODBC says, and trims the blanks at both ends of every
//   value, in braces or not;
// - the SQLite3 driver takes every value up to the next ";" as it stands, braces and all, a
//   ";" inside braces too;
// - any other driver is taken to read values as ODBC says.

#include "sqltext/connection_string.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace odbc {

// A value that the driver cannot read back as itself, however it is written. what() names the
// kind of value, the character and the driver, never the value.
class UnwritableValue : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The pairs written as a connection string for the driver they name (the data source's, by
// DSN, else by DRIVER): each value so that this driver reads it back as itself. Raises
// UnwritableValue for a value it cannot.
std::string driverConnectionText(const sqltext::ConnectionPairs& pairs);

// The pairs as driverConnectionText writes them; none when the driver cannot read a value back
// as itself but the pairs say no more than a data source's name, user id and password (DSN, UID,
// PWD), which the driver then takes as they stand (connectByName). Raises UnwritableValue when
// neither way can say them.
std::optional<std::string> driverConnectionTextOrNames(const sqltext::ConnectionPairs& pairs);

}  // namespace odbc
