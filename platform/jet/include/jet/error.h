#pragma once
// The one error type of the desktop-database layer. Its text never holds a password or
// a user id taken from an external-database reference.

#include <stdexcept>
#include <string>

namespace jet {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace jet
