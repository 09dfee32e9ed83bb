#pragma once
// "Define DbAlias": a new database alias of one of three kinds, one tab each: an ODBC data
// source, a database file (HTML page, workbook, Access or SQLite database) and a folder of
// text, dBase or Paradox files. OK checks that the current tab names what its kind needs, names
// a database file that is not there (refused on the file tab; on a SQLite data source, whose
// driver makes it, taken), and hands the values back in the public fields; the caller
// registers the alias. The dialog stays loaded between uses and keeps its current tab.

#include "common/framework/dialog_form.h"

#include <string>

#include <array>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tarnwick {

class DlgAddAlias : public DialogForm {
public:
    DlgAddAlias(ProgramContext& context, QWidget* parent);

    // The controls of the file tab and of the folder tab: the kind of source as three options
    // (HTML, XLS, MDB; txt, dBase, Paradox), the alias name, where the source is with its Browse
    // button, the user id and the password.
    struct SourceTab {
        std::array<QRadioButton*, 3> options{};
        QLineEdit* aliasName = nullptr;
        QLineEdit* location = nullptr;
        QPushButton* browse = nullptr;
        QLineEdit* uid = nullptr;
        QLineEdit* pwd = nullptr;
    };

    // --- results, read after the dialog hides
    std::string strAlias;     // trimmed, lower case
    std::string strDSN;       // ODBC tab only
    std::string strDatabase;  // the database text, the file, or the folder with its files' pattern
    std::string strUID;
    std::string strPWD;

    // Fills the data-source list: "(None)" and the driver manager's data sources, sorted, the
    // first one shown. Failures of the driver manager are ignored.
    void GetDSNsAndDrivers();

    void accept() override;

    QTabWidget& SSTab1() const { return *SSTab1_; }
    QComboBox& cboDSNList() const { return *cboDSNList_; }

private:
    enum Tab { OdbcTab = 0, FileTab = 1, FolderTab = 2 };

    void buildOdbcTab();
    // Fills the results from the current tab; false after a message, the dialog staying open.
    bool takeCurrentTab();
    // The shared file dialog filtered by the option chosen on the tab; the file, none when cancelled.
    std::optional<std::string> browseSource(const SourceTab& tab, const std::array<const char*, 3>& filters);
    void browseFile();
    void browseFolder();
    QLineEdit& aliasNameBox(int tab) const;

    QTabWidget* SSTab1_ = nullptr;
    QLineEdit* txtAliaName1_ = nullptr;
    QComboBox* cboDSNList_ = nullptr;
    QLineEdit* txtUID1_ = nullptr;
    QLineEdit* txtPWD1_ = nullptr;
    QLineEdit* txtDatabase_ = nullptr;
    SourceTab fileTab_;
    SourceTab folderTab_;
};

}  // namespace tarnwick
