#pragma once
// The registered users: rows of the table USER of the application database, each with the
// code of its password (see password_hash.h). Names and passwords are bound as parameters.

#include <cstdint>
#include <memory>
#include <string>

namespace ado {
class Connection;
}

namespace tarnwick {

// Adds a user; true when a row was added. False with the database's description in errorText
// when the table refuses the row (a name that is taken in any letter case, a name longer
// than 50 characters) or the statement fails.
bool AddUser(const std::string& userName, const std::string& password,
             const std::shared_ptr<ado::Connection>& connection, std::string& errorText);

// The USER_ID of the first row of that user name whose password code matches the password;
// 0 with "NoUser" when no row has the name, "BadPassword" when the password differs, or the
// failure's description.
std::int32_t CheckUserLogin(const std::string& userName, const std::string& password,
                            const std::shared_ptr<ado::Connection>& connection, std::string& errorText);

}  // namespace tarnwick
