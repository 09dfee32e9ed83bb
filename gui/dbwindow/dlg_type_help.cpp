#include "dbwindow/dlg_type_help.h"

#include "common/form_conventions.h"
#include "common/list_controls.h"
#include "common/program_context.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include <array>
#include <utility>

namespace tarnwick {
namespace {

constexpr const char* kFormKey = "DlgTypeHelp";
constexpr float kDialogWidth = 2415;
constexpr float kDialogHeight = 4200;
constexpr float kDialogLeft = 2760;
constexpr float kDialogTop = 3750;
constexpr float kCodeColumnWidth = 650;

constexpr std::array<std::pair<const char*, const char*>, 31> kTypes{{
    {"TinyInt", "16"},       {"SmallInt", "2"},          {"Integer", "3"},         {"BigInt", "20"},
    {"UnsignedTinyInt", "17"}, {"UnsignedSmallInt", "18"}, {"UnsignedInt", "19"},  {"UnsignedBigInt", "21"},
    {"Single", "4"},         {"Double", "5"},            {"Currency", "6"},        {"Decimal", "14"},
    {"Numeric", "131"},      {"Boolean", "11"},          {"UserDefined", "132"},   {"Variant", "12"},
    {"Date", "7"},           {"DBDate", "133"},          {"DBTime", "134"},        {"DBTimeStamp", "135"},
    {"BSTR", "8"},           {"Char", "129"},            {"VarChar", "200"},       {"LongVarChar", "201"},
    {"WChar", "130"},        {"VarWChar", "202"},        {"LongVarWChar", "203"},  {"Binary", "128"},
    {"VarBinary", "204"},    {"LongVarBinary", "205"},   {"VarNumeric", "139"},
}};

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
    for (const auto& [name, code] : kTypes) AddListViewRow(*ListView1_, {name, code});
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
        QMetaObject::invokeMethod(this, [this] { Unload(*this); }, Qt::QueuedConnection);
        return;
    }
    DialogForm::closeEvent(event);
}

}  // namespace tarnwick
