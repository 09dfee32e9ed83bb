#include "dbwindow/dlg_type_help.h"

#include "dbwindow/schema_views.h"

#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/helpers/list_controls.h"
#include "common/store/ado_helpers.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include <array>
#include <cstdint>
#include <string>

namespace tarnwick {
namespace {

constexpr const char* kFormKey = "DlgTypeHelp";
constexpr float kDialogWidth = 2415;
constexpr float kDialogHeight = 4200;
constexpr float kDialogLeft = 2760;
constexpr float kDialogTop = 3750;
constexpr float kCodeColumnWidth = 650;

// The ADO type codes in the order the list shows them, each with its name.
constexpr std::array<std::int32_t, 31> kTypeCodes{
    16, 2,   3,   20,  17, 18,  19,  21,  4,   5,   6,   14,  131, 11,  132, 12,
    7,  133, 134, 135, 8,  129, 200, 201, 130, 202, 203, 128, 204, 205, 139,
};

}  // namespace

DlgTypeHelp::DlgTypeHelp(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, kFormKey) {
    setWindowTitle("Data Type Help");
    setFixedSize(twipsToPixels(kDialogWidth), twipsToPixels(kDialogHeight));
    move(twipsToPixels(kDialogLeft), twipsToPixels(kDialogTop));
    ListView1_ = new QTreeWidget(this);
    ListView1_->setObjectName("ListView1");
    setTwipGeometry(*ListView1_, {0, 0, 2415, 3900});
    auto* hide = new QPushButton("Hide", this);
    hide->setObjectName("OKButton");
    setTwipGeometry(*hide, {1440, 3900, 855, 280});
    connect(hide, &QPushButton::clicked, this, &QWidget::hide);
    fillList();
    registerAs(kFormKey);
}

void DlgTypeHelp::fillList() {
    float width = 0;
    AddListViewColumns(*ListView1_, {"Data Type", "Code"}, width);
    ListView1_->header()->resizeSection(1, twipsToPixels(kCodeColumnWidth));
    for (std::int32_t code : kTypeCodes) AddListViewRow(*ListView1_, {AdoTypeName(code), std::to_string(code)});
}

DlgTypeHelp& DlgTypeHelp::Show(ProgramContext& context) {
    auto* dialog = dynamic_cast<DlgTypeHelp*>(context.openForms().Item(kFormKey));
    if (!dialog || IsUnloading(*dialog)) {
        // no owner: it belongs to no window, and goes with its close box or the program's end
        dialog = new DlgTypeHelp(context, nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    dialog->show();
    dialog->raise();
    return *dialog;
}

void DlgTypeHelp::closeEvent(QCloseEvent* event) {
    if (!IsUnloading(*this)) {
        // the close box unloads the dialog, unlike Hide; the unload closes it again, so it
        // runs once this close has ended
        event->ignore();
        QMetaObject::invokeMethod(
            this, [this] { Unload(*this); }, Qt::QueuedConnection);
        return;
    }
    DialogForm::closeEvent(event);
}

}  // namespace tarnwick
