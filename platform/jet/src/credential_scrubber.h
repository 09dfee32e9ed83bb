#pragma once
// Keeps user ids and passwords of ODBC connect strings out of every text this layer
// shows: error messages carry a description without them, and driver messages have them
// masked.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jet {

// KEY=value pairs of an ODBC connect string (values in braces may hold ";").
std::vector<std::pair<std::string, std::string>> connectAttributes(std::string_view connectString);

// The values of UID, USER, PWD and PASSWORD (keys in any case).
std::vector<std::string> secretsOf(std::string_view connectString);

// text with each secret replaced by "***" (a user id only where it stands as a word).
std::string scrubSecrets(std::string text, std::string_view connectString);

// "DSN=name;DATABASE=db" or "DRIVER=...": the attributes that identify the source, no secret.
std::string describeSource(std::string_view connectString);

}  // namespace jet
