// The main window's user procedures: the logged-on user's id and its look-up.

#include "main/form_main.h"

#include "common/framework/program_context.h"
#include "common/store/user_store.h"

namespace tarnwick {

std::string FormMain::GetUserID() const { return context_.userId(); }

void FormMain::SetUserID() {
    if (!context_.userId().empty() || UserName.empty() || UserCode.empty()) return;
    try {
        const std::shared_ptr<ado::Connection> connection = context_.appDbConnection();
        std::string errorText;
        const std::int32_t userId = context_.engineCall().run(
            this, "Checking the user", [&] { return CheckUserLogin(UserName, UserCode, connection, errorText); });
        if (userId != 0) context_.setUserId(std::to_string(userId));
    } catch (...) {
        // an unknown user, a wrong password or any failure leaves the user unregistered, silently
    }
}

}  // namespace tarnwick
