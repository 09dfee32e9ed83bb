/*
 * Adds users to the table USER and checks log-ons against it. AddUser stores the hash that
 * HashPassword makes, and CheckUserLogin reads it back and lets PasswordMatches decide. Both clear
 * errorText first and turn exceptions into a description there, so the caller learns of a failure
 * from the result and the text.
 */
#include "common/store/user_store.h"

#include "common/store/ado_helpers.h"
#include "common/store/password_hash.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "zelk/engine_errors.h"

namespace tarnwick {
namespace {

constexpr std::int32_t kUserNameSize = 50;
// Leaves room for the 49 bytes of a password code.
constexpr std::int32_t kPasswordCodeFieldSize = 50;

// The code as the column gives it back: a byte array, or the bytes of a text.
PasswordCode codeOf(const automation::Variant& value) {
    // The empty code matches no password, so a user without a stored code ends as "BadPassword".
    if (value.isNull() || value.isEmpty()) return {};
    return value.toBytes();
}

}  // namespace

bool AddUser(const std::string& userName, const std::string& password,
             const std::shared_ptr<ado::Connection>& connection, std::string& errorText) {
    errorText.clear();
    try {
        auto command = TextCommand(connection, "INSERT INTO USER (USER_NAME, USER_CODE) VALUES (?, ?)");
        // The question marks are filled by position, so the parameters must be appended in the
        // order of the column list.
        command->parameters().append(
            command->createParameter("UNAME", ado::adVarChar, ado::adParamInput, kUserNameSize, userName));
        // Hashing can raise too; inside the try block that becomes an errorText like a database
        // failure.
        command->parameters().append(command->createParameter("UPWD", ado::adVarBinary, ado::adParamInput,
                                                              kPasswordCodeFieldSize, HashPassword(password)));
        std::int64_t affected = 0;
        command->execute(&affected);
        return affected > 0;
    } catch (const std::exception&) {
        errorText = zelk::CurrentErrorDescription();
        return false;
    }
}

std::int32_t CheckUserLogin(const std::string& userName, const std::string& password,
                            const std::shared_ptr<ado::Connection>& connection, std::string& errorText) {
    errorText.clear();
    // Declared outside the try block so that the handler can still close the rows.
    std::shared_ptr<ado::Recordset> rows;
    try {
        auto command = TextCommand(connection, "SELECT USER_CODE, USER_ID FROM USER WHERE USER_NAME = ?");
        command->parameters().append(
            command->createParameter("UNAME", ado::adVarChar, ado::adParamInput, kUserNameSize, userName));
        rows = command->execute();
        if (!rows || rows->eof()) {
            CloseAdoObject(rows);
            errorText = "NoUser";
            return 0;
        }
        // Only the first row is read. Both values are taken out before the rows are closed, and
        // the slow password hashing comes after that.
        const PasswordCode code = codeOf(rows->fields()["USER_CODE"].value());
        const std::int32_t userId = rows->fields()["USER_ID"].value().toInt32();
        CloseAdoObject(rows);
        if (!PasswordMatches(password, code)) {
            errorText = "BadPassword";
            return 0;
        }
        return userId;
    } catch (const std::exception&) {
        errorText = zelk::CurrentErrorDescription();
        CloseAdoObject(rows);
        return 0;
    }
}

}  // namespace tarnwick
