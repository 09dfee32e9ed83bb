/*
 * Collects the target of a saved result and turns the current tab into a file name with an option
 * text, or into a table name. The constructor builds the pages through addPage, addBox, addRow and
 * addFileRow. On OK, accept calls readCurrentTab, which finds the page by its tab caption and the
 * boxes by their object names. Captions and names are therefore keys: a change in the constructor
 * must be repeated in readCurrentTab.
 */
#include "common/dialogs/dlg_save_rst.h"

#include "common/framework/form_controls.h"
#include "common/framework/program_context.h"
#include "common/helpers/file_checks.h"

#include "automation/vb_text.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace tarnwick {
namespace {

// Serves both as the first text of the record delimiter box and as the marker that
// RecordDelimiterOption looks for, so the two cannot drift apart.
constexpr const char* kNewLine = "(new line)";

std::string text(const QString& value) { return value.toStdString(); }

// The alias as typed, without its square brackets: up to and with the first "[" dropped, then
// from the first "]" on, then trimmed.
std::string bareAlias(std::string alias) {
    // For example " [lab] " becomes "lab] " here, then "lab" once the closing bracket is cut; a
    // text without brackets is only trimmed.
    const std::size_t open = alias.find('[');
    if (open != std::string::npos) alias.erase(0, open + 1);
    const std::size_t close = alias.find(']');
    if (close != std::string::npos) alias.erase(close);
    return automation::Trim(alias);
}

}  // namespace

// Only the exact marker is translated; other texts, such as ";" or an empty one, pass through
// unchanged.
std::string RecordDelimiterOption(const std::string& typed) { return typed == kNewLine ? "vbcrlf" : typed; }

DlgSaveRst::DlgSaveRst(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgSaveRst") {
    setWindowTitle("Save Recordset");
    SSTab1_ = new QTabWidget(this);
    SSTab1_->setObjectName("SSTab1");

    QWidget& html = addPage("HTML");
    addFileRow(html, 0, "File Name", addBox(html, "TxtHtmlFName"), "cmdHtmlBrs", "(*.html;*.htm)|*.html;*.htm");
    addRow(html, 1, " Table Name", addBox(html, "TxtHtmlTName"));

    QWidget& xml = addPage("XML");
    addFileRow(xml, 0, "XML File", addBox(xml, "TxtXmlFName"), "cmdXmlBrs", "(*.xml)|*.xml");
    addFileRow(xml, 1, "XSL File", addBox(xml, "TxtSxlFName"), "cmdSxlBrs", "(*.xsl)|*.xsl");

    QWidget& free = addPage("TEXT(Free)");
    addFileRow(free, 0, "File Name", addBox(free, "TxtTextFName"), "cmdTextBrs", "(*.txt)|*.txt");
    addRow(free, 1, "Field Delimit", addBox(free, "txtFldStop", ","));
    addRow(free, 2, "Record Delimit", addBox(free, "txtRecStop", kNewLine));

    QWidget& fixed = addPage("TEXT(Fixed)");
    addFileRow(fixed, 0, "File Name", addBox(fixed, "txtTextFixFName"), "CmdTextFixBrs", "(*.txt)|*.txt");

    QWidget& sheet = addPage("XLS");
    addFileRow(sheet, 0, "File Name", addBox(sheet, "TxtXslFName"), "cmdXslBrs", "(*.xlsx)|*.xlsx");
    addRow(sheet, 1, "Sheet Name", addBox(sheet, "txtShtName"));

    QWidget& table = addPage("TABLE");
    addRow(table, 0, "DbAlias Name", addBox(table, "txtAliasName"));
    addRow(table, 1, "Table Name", addBox(table, "txtTableName"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(SSTab1_, 0, 0);
    addOkCancel(*layout, 1, "OKButton", "CancelButton");
    fixBorder();
    SSTab1_->setCurrentIndex(0);
    registerAs("DlgSaveRst");
}

// The grid layout is installed on the page at once, because addRow and addFileRow cast
// page.layout() to QGridLayout without checking it.
QWidget& DlgSaveRst::addPage(const QString& caption) {
    auto* page = new QWidget(SSTab1_);
    new QGridLayout(page);
    SSTab1_->addTab(page, caption);
    return *page;
}

// The box belongs to the page but has no place in the grid until addRow puts it there.
QLineEdit& DlgSaveRst::addBox(QWidget& page, const char* name, const QString& text) {
    auto* box = new QLineEdit(text, &page);
    box->setObjectName(name);
    box->setMinimumWidth(300);
    return *box;
}

void DlgSaveRst::addRow(QWidget& page, int row, const QString& label, QLineEdit& box) {
    auto& layout = static_cast<QGridLayout&>(*page.layout());
    auto* caption = new QLabel(label, &page);
    caption->setBuddy(&box);
    layout.addWidget(caption, row, 0);
    layout.addWidget(&box, row, 1);
}

// Builds on addRow for the label and the box, then puts the "..." button in the third column of
// the same row.
void DlgSaveRst::addFileRow(QWidget& page, int row, const QString& label, QLineEdit& box, const char* browseName,
                            const char* filter) {
    addRow(page, row, label, box);
    auto* browse = new QPushButton("...", &page);
    browse->setObjectName(browseName);
    // Push buttons in a dialog are auto-default in Qt; switching that off keeps Enter in a text
    // box from opening the file dialog.
    browse->setAutoDefault(false);
    QFont larger = browse->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.25);
    larger.setBold(true);
    browse->setFont(larger);
    static_cast<QGridLayout&>(*page.layout()).addWidget(browse, row, 2);
    const std::string fileFilter = filter;
    // The filter is copied into the lambda as a string; the box is held by reference, which works
    // because it lives as long as its page.
    connect(browse, &QPushButton::clicked, this,
            [this, &box, fileFilter] { browseInto(box, fileFilter, FileRequest::Mode::Save); });
}

void DlgSaveRst::Reset() { ClearTextControls(*this); }

// The name must be that of a box made in the constructor, since the result of findChild is used
// without a null check.
QString DlgSaveRst::box(const char* name) const { return findChild<QLineEdit*>(QLatin1String(name))->text(); }

// A blank file or table name leaves the dialog open. A file that CheckFile refuses closes it with
// ok false. QDialog::accept is called directly, past DialogForm, so the value given to ok here
// stands.
void DlgSaveRst::accept() {
    ok = true;
    saveAsTable = false;
    if (!readCurrentTab()) return;
    // A table target has no file, so the check is made for the file tabs only.
    if (!saveAsTable && !CheckFile(context().userInterface(), filename, "W")) ok = false;
    QDialog::accept();
}

bool DlgSaveRst::readCurrentTab() {
    const QString tab = SSTab1_->tabText(SSTab1_->currentIndex());
    if (tab == "TABLE") {
        auto* alias = findChild<QLineEdit*>("txtAliasName");
        // The bare alias is written back to the box and read again below, so "[lab]" and "lab"
        // with the table "runs" both give "[lab].runs".
        alias->setText(QString::fromStdString(bareAlias(text(alias->text()))));
        tableName = "[" + text(alias->text()) + "]." + text(box("txtTableName"));
        saveAsTable = true;
        if (automation::Trim(text(box("txtTableName"))).empty()) {
            context().userInterface().message("Table name is empty.");
            return false;
        }
        return true;
    }
    if (tab == "HTML") {
        filename = text(box("TxtHtmlFName"));
        supl = "TableName=" + text(box("TxtHtmlTName"));
    } else if (tab == "XML") {
        filename = text(box("TxtXmlFName"));
        // TxtSxlFName holds the XSL file of the XML tab; the similar TxtXslFName belongs to the
        // XLS tab.
        supl = "xsl=" + text(box("TxtSxlFName"));
    } else if (tab == "XLS") {
        filename = text(box("TxtXslFName"));
        supl = "sheet=" + text(box("txtShtName"));
    } else if (tab == "TEXT(Free)") {
        filename = text(box("TxtTextFName"));
        // With the first texts of both boxes this gives "FieldDelimit=,, RecordDelimit=vbcrlf";
        // the first comma is the delimiter, the second separates the options.
        supl = "FieldDelimit=" + text(box("txtFldStop")) +
               ", RecordDelimit=" + RecordDelimiterOption(text(box("txtRecStop")));
    } else {
        // Reached by the caption "TEXT(Fixed)", but also by that of a new tab without a branch of
        // its own.
        filename = text(box("txtTextFixFName"));
        supl = "format=fixed";
    }
    // Trimming comes before the test, so a name of blanks alone counts as empty; the option text
    // stays as typed.
    filename = automation::Trim(filename);
    if (filename.empty()) {
        context().userInterface().message("File name is empty.");
        return false;
    }
    return true;
}

}  // namespace tarnwick
