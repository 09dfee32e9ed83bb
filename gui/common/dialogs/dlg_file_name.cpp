/*
 * Asks for one file name, typed in or picked through a file request. SetFilter and SetMode only
 * store what the browse button will use, so they must be called before the user browses; the typed
 * name is not checked against either.
 */
#include "common/dialogs/dlg_file_name.h"

#include "automation/vb_text.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace tarnwick {
namespace {

constexpr const char* kTextFilesFilter = "(*.txt)|*.txt";

}  // namespace

DlgFileName::DlgFileName(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgFileName") {
    setWindowTitle("File Name");
    Text1_ = new QLineEdit(this);
    Text1_->setObjectName("Text1");

    auto* layout = new QGridLayout(this);
    QPushButton& browseButton = addFileNameRow(*layout, 0, "File Name:", *Text1_);
    QFont bold = browseButton.font();
    bold.setBold(true);
    browseButton.setFont(bold);
    addOkCancel(*layout, 1);
    connect(&browseButton, &QPushButton::clicked, this, &DlgFileName::browse);
    fixBorder();
    registerAs("DlgFileName");
}

void DlgFileName::SetFilter(const std::string& flt) {
    if (flt.find('|') != std::string::npos) {
        filter_ = flt;
        return;
    }
    // Several patterns can be given at once: "*.txt;*.csv" already holds "*." and becomes
    // "(*.txt;*.csv)|*.txt;*.csv".
    const std::string patterns = flt.find("*.") == std::string::npos ? "*." + flt : flt;
    filter_ = "(" + patterns + ")|" + patterns;
}

void DlgFileName::SetMode(const std::string& md) {
    const std::string word = automation::UCase(md);
    // Whole words are compared first because OPEN and SAVE do not begin with the letter of their
    // mode. "readonly" then falls through to the first-letter test and gives "R".
    if (word == "OPEN" || word == "READ")
        mode_ = "R";
    else if (word == "SAVE" || word == "WRITE")
        mode_ = "W";
    else if (word.starts_with('R'))
        mode_ = "R";
    else if (word.starts_with('W'))
        mode_ = "W";
}

std::string DlgFileName::GetFileName() const { return automation::Trim(Text1_->text().toStdString()); }

void DlgFileName::browse() {
    // Without a filter the request offers text files. Only the mode "R" asks to open a file; any
    // other value asks to save.
    browseInto(*Text1_, filter_.empty() ? kTextFilesFilter : filter_,
               mode_ == "R" ? FileRequest::Mode::Open : FileRequest::Mode::Save);
}

}  // namespace tarnwick
