#include "procedures/dlg_jet_query_def.h"

#include "common/form_conventions.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tarnwick {
namespace {

template <typename Control>
Control* placed(QWidget& parent, const char* name, const TwipRect& place) {
    auto* control = new Control(&parent);
    control->setObjectName(name);
    setTwipGeometry(*control, place);
    return control;
}

}  // namespace

DlgJetQueryDef::DlgJetQueryDef(ProgramContext& context, QWidget* parent)
    : DialogForm(context, parent, "DlgJetQueryDef"),
      QueryName_(placed<QLineEdit>(*this, "QueryName", {1320, 120, 2295, 375})),
      TextSQL_(placed<QPlainTextEdit>(*this, "TextSQL", {120, 720, 5415, 2535})),
      cmdClear_(placed<QPushButton>(*this, "cmdClear", {1440, 3480, 1215, 375})),
      OKButton_(placed<QPushButton>(*this, "OKButton", {3000, 3480, 1215, 375})),
      CancelButton_(placed<QPushButton>(*this, "CancelButton", {4320, 3480, 1215, 375})) {
    setWindowTitle("New Query");
    placed<QLabel>(*this, "Label1", {120, 120, 1095, 255})->setText("NAME");
    placed<QLabel>(*this, "Label2", {120, 480, 1095, 255})->setText("SQL");
    TextSQL_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cmdClear_->setText("Clear");
    OKButton_->setText("OK");
    CancelButton_->setText("Cancel");
    connect(cmdClear_, &QPushButton::clicked, this, [this] {
        QueryName_->clear();
        TextSQL_->clear();
    });
    connect(OKButton_, &QPushButton::clicked, this, &DlgJetQueryDef::accept);
    connect(CancelButton_, &QPushButton::clicked, this, &DlgJetQueryDef::reject);
    setFixedSize(twipsToPixels(5685), twipsToPixels(3975));
}

}  // namespace tarnwick
