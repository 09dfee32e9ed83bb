// The database window's share of the Oracle procedure tools: its second connection to Oracle,
// through Oracle's OLE DB provider with client-side cursors, and the overload popup of a
// procedure node.

#include "dbwindow/form_sub_main.h"

#include "dbwindow/dbo_tree.h"
#include "dbwindow/sub_main_commands.h"

#include "procedures/ora_dictionary.h"

#include "common/store/ado_helpers.h"
#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/helpers/sql_text_helpers.h"

#include "zelk/db_alias.h"

#include "ado/connection.h"

#include <QAction>
#include <QMenu>

namespace tarnwick {
namespace {

constexpr const char* kOverloadCaption = "Overload ";
constexpr std::size_t kOverloadItems = 20;

}  // namespace

void FormSubMain::OpenOraOleDbConnection() {
    OraConTried_ = true;
    if (OraCon_ || !dbAlias_) return;
    const std::string password = zelk::ConnectionPassword(*dbAlias_);
    try {
        const std::string text = zelk::OracleOleDbConnectionString(*dbAlias_, ConnProperty("Server Name"));
        auto con = ado::Connection::create();
        con->setCursorLocation(ado::adUseClient);
        context_.engineCall().run(this, "Connecting to Oracle", [&] { con->open(text); });
        OraCon_ = std::move(con);
        OraConFailure_.clear();
    } catch (const std::exception& error) {
        // a provider may repeat the string it was given: the password never reaches a message
        const std::string reason = ErrorDescription(error);
        OraConFailure_ = password.empty() ? reason : ReplaceAll(reason, password, "***");
    }
}

void FormSubMain::closeOraCon() {
    CloseAdoObject(OraCon_);
    OraCon_.reset();
    OraConTried_ = false;
}

void FormSubMain::chooseOverload(const std::string& schema, const std::string& objectName) {
    std::vector<std::string> overloads;
    {
        ado::Connection& con = *OraCon_;
        overloads = context_.engineCall().run(this, "Reading the overloads", [&] {
            return GetOverloadList(con, schema, objectName, context_.userInterface());
        });
    }
    if (overloads.empty()) return;
    QMenu& popup = PopupMenu(*this, kProcVersionPopup);
    for (QAction* item : popup.actions()) {
        const int index = controlArrayIndex(item->objectName(), QString(kProcVersionPopup) + "_Items");
        const bool used = index >= 1 && static_cast<std::size_t>(index) <= std::min(overloads.size(), kOverloadItems);
        if (used) item->setText(QString::fromStdString(kOverloadCaption + overloads[static_cast<std::size_t>(index) - 1]));
        item->setVisible(used);
    }
    const QPoint at =
        DBOTree_->viewport()->mapToGlobal(QPoint(static_cast<int>(PopupX_), static_cast<int>(PopupY_)));
    if (QAction* chosen = popup.exec(at)) pmnuProcVersion_Items_Click(chosen->text().toStdString());
}

void FormSubMain::pmnuProcVersion_Items_Click(const std::string& caption) {
    OverloadNo_ = caption.starts_with(kOverloadCaption) ? caption.substr(std::string_view(kOverloadCaption).size()) : caption;
}

}  // namespace tarnwick
