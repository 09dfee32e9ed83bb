#pragma once
// The ODBC connect strings of the external references now in use, kept in this process
// under a number. Set-up statements and the virtual tables' own definitions name the
// number only, so that a password never enters SQL text or a schema.

#include <string>

namespace jet {

class SourceRegistry {
public:
    static int add(std::string connectString);
    // Throws jet::Error for a number that is not (or no longer) registered.
    static std::string connectString(int handle);
    static void remove(int handle) noexcept;
};

}  // namespace jet
