// The Oracle tools' share of the procedure tools: the window's second connection to Oracle and
// the overload popup of a procedure node.

#include "dbwindow/oracle_tools.h"

#include "dbwindow/form_sub_main.h"
#include "dbwindow/sub_main_commands.h"

#include "core/catalogues/ora_dictionary.h"

#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/helpers/sql_text_helpers.h"
#include "common/store/ado_helpers.h"

#include "zelk/db_alias.h"

#include "ado/connection.h"

#include <QAction>
#include <QMenu>

namespace tarnwick {
namespace {

// Put before the number by chooseOverload and cut off again by pmnuProcVersion_Items_Click, so
// both must use the same text.
constexpr const char* kOverloadCaption = "Overload ";
constexpr std::size_t kOverloadItems = 20;

}  // namespace

void OracleTools::OpenOraOleDbConnection() {
    // Set before the early return, so a window without an alias counts as tried too. The return
    // below looks at the connection, not at this flag.
    OraConTried_ = true;
    const std::shared_ptr<zelk::IDbAlias>& alias = form_.dbAlias();
    if (OraCon_ || !alias) return;
    // Fetched outside the try block because the handler needs it to mask the message.
    const std::string password = zelk::ConnectionPassword(*alias);
    try {
        const std::string text =
            zelk::OracleOleDbConnectionString(*alias, ConnProperty(form_.con().get(), "Server Name"));
        auto con = ado::Connection::create();
        con->setCursorLocation(ado::adUseClient);
        context_.engineCall().run(&form_, "Connecting to Oracle", [&] { con->open(text); });
        // Handed over after a successful open, so OraCon_ does not hold a connection that failed
        // to open.
        OraCon_ = std::move(con);
        OraConFailure_.clear();
    } catch (const std::exception& error) {
        // a provider may repeat the string it was given: the password never reaches a message
        const std::string reason = ErrorDescription(error);
        // An empty password is left out of the replacement, having no text to search for.
        OraConFailure_ = password.empty() ? reason : ReplaceAll(reason, password, "***");
    }
}

void OracleTools::closeOraCon() {
    CloseAdoObject(OraCon_);
    OraCon_.reset();
    OraConTried_ = false;
}

// Needs an open OraCon_, which is used here without a test. An empty list shows no popup and
// leaves OverloadNo_ as it was.
void OracleTools::chooseOverload(const std::string& schema, const std::string& objectName, const QPoint& at) {
    std::vector<std::string> overloads;
    {
        ado::Connection& con = *OraCon_;
        overloads = context_.engineCall().run(&form_, "Reading the overloads", [&] {
            return GetOverloadList(con, schema, objectName, context_.userInterface());
        });
    }
    if (overloads.empty()) return;
    QMenu& popup = PopupMenu(form_, kProcVersionPopup);
    for (QAction* item : popup.actions()) {
        const int index = controlArrayIndex(item->objectName(), QString(kProcVersionPopup) + "_Items");
        // Items count from 1 and the list from 0. With 3 overloads items 1 to 3 show entries 0 to
        // 2 and the rest are hidden; beyond 20, the first 20 are shown.
        const bool used = index >= 1 && static_cast<std::size_t>(index) <= std::min(overloads.size(), kOverloadItems);
        if (used)
            item->setText(QString::fromStdString(kOverloadCaption + overloads[static_cast<std::size_t>(index) - 1]));
        item->setVisible(used);
    }
    // Dismissing the popup gives null and keeps the earlier choice.
    if (QAction* chosen = popup.exec(at)) pmnuProcVersion_Items_Click(chosen->text().toStdString());
}

// "Overload 3" is stored as "3"; a caption without the prefix is stored whole.
void OracleTools::pmnuProcVersion_Items_Click(const std::string& caption) {
    OverloadNo_ =
        caption.starts_with(kOverloadCaption) ? caption.substr(std::string_view(kOverloadCaption).size()) : caption;
}

}  // namespace tarnwick
