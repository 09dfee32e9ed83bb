/*
 * Builds a three-tab dialog and turns the tab in front into one set of alias values. The file and
 * folder tabs share a layout and are built from two constant tables, while the ODBC tab is built
 * by hand. OK runs takeCurrentTab, which checks the input first and writes the public result
 * fields only when nothing can be refused any more, so a refused OK leaves the results of an
 * earlier use intact. The positions of the three options tie the tables, the file filters and the
 * folder patterns together, and must be changed in all of them at once.
 */
#include "main/dlg_add_alias.h"

#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/helpers/list_controls.h"
#include "common/system/user_places.h"

#include "automation/file_check.h"
#include "automation/vb_text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace tarnwick {
namespace {

constexpr const char* kNoDataSource = "(None)";
// In each filter the part before the bar is the text shown to the user and the part after it holds
// the patterns that select files, separated by semicolons.
constexpr const char* kHtmlFilter = "(*.html;*.htm)|*.html;*.htm";
constexpr const char* kWorkbookFilter = "(*.xls;*.xlsx)|*.xls;*.xlsx";
// SQLite files stand beside Access databases as desktop databases.
constexpr const char* kDesktopDatabaseFilter = "(*.mdb;*.db;*.sqlite;*.sqlite3)|*.mdb;*.db;*.sqlite;*.sqlite3";
constexpr const char* kTextFilter = "(*.txt)|*.txt";
constexpr const char* kDbaseFilter = "(*.dbf)|*.dbf";
constexpr const char* kParadoxFilter = "(*.db)|*.db";

template <typename Control>
Control& named(Control* control, const char* name) {
    control->setObjectName(name);
    return *control;
}

// The caption goes to column 0 and the box to column 1, which leaves column 2 free for a button
// such as Browse or Refresh. As the caption's buddy, the box is tied to it for keyboard and
// accessibility use.
QLineEdit& addBox(QWidget& page, QGridLayout& grid, int row, const char* label, const char* name, bool masked = false) {
    auto& box = named(new QLineEdit(&page), name);
    if (masked) box.setEchoMode(QLineEdit::Password);
    auto* caption = new QLabel(label, &page);
    caption->setBuddy(&box);
    grid.addWidget(caption, row, 0);
    grid.addWidget(&box, row, 1);
    return box;
}

QRadioButton& addOption(QWidget& page, QHBoxLayout& row, const char* caption, const char* name) {
    auto& option = named(new QRadioButton(caption, &page), name);
    row.addWidget(&option);
    return option;
}

std::string trimmed(const QLineEdit& box) { return automation::Trim(box.text().toStdString()); }

// a user id or password is kept as typed, blanks at its ends included: they may be part of it
std::string typed(const QLineEdit& box) { return box.text().toStdString(); }

bool isBlank(const QLineEdit& box) { return trimmed(box).empty(); }

// A tab page holding the frame of its kind, whose grid the caller fills.
QGridLayout& addFramedPage(QTabWidget& tabs, const char* tabCaption, const char* frameName, const char* frameCaption) {
    auto* page = new QWidget(&tabs);
    auto& frame = named(new QGroupBox(frameCaption, page), frameName);
    (new QVBoxLayout(page))->addWidget(&frame);
    tabs.addTab(page, tabCaption);
    // The grid is installed on the frame, not on the page, so callers get the frame back through
    // parentWidget() and create their controls as its children.
    return *new QGridLayout(&frame);
}

// What differs between the file tab and the folder tab: captions and control names. The order of
// options is significant, since other code refers to an option by its index alone.
struct SourceTabDesign {
    const char* tabCaption;
    const char* frameName;
    const char* frameCaption;
    std::array<std::pair<const char*, const char*>, 3> options;  // caption, name
    const char* aliasName;
    const char* locationLabel;
    const char* location;
    const char* browse;
    const char* uid;
    const char* pwd;
};

DlgAddAlias::SourceTab buildSourceTab(QTabWidget& tabs, const SourceTabDesign& design) {
    QGridLayout& grid = addFramedPage(tabs, design.tabCaption, design.frameName, design.frameCaption);
    QWidget& frame = *grid.parentWidget();
    DlgAddAlias::SourceTab tab;
    auto* options = new QHBoxLayout;
    // The three radio buttons have the same frame as parent, and Qt makes sibling radio buttons
    // exclusive, so choosing one clears the others without a button group. None is checked here,
    // so a tab can be used with no option chosen.
    for (std::size_t i = 0; i < design.options.size(); ++i)
        tab.options[i] = &addOption(frame, *options, design.options[i].first, design.options[i].second);
    grid.addLayout(options, 0, 0, 1, 3);
    tab.aliasName = &addBox(frame, grid, 1, "Alias Name", design.aliasName);
    tab.location = &addBox(frame, grid, 2, design.locationLabel, design.location);
    tab.browse = &named(new QPushButton("Browse...", &frame), design.browse);
    // A push button in a dialog is an auto-default button unless told otherwise, and Enter in a
    // text box could then press Browse instead of OK.
    tab.browse->setAutoDefault(false);
    grid.addWidget(tab.browse, 2, 2);
    tab.uid = &addBox(frame, grid, 3, "User ID", design.uid);
    tab.pwd = &addBox(frame, grid, 4, "Password", design.pwd, true);
    return tab;
}

constexpr SourceTabDesign kFileTab{"File Database",
                                   "Frame2",
                                   "Db Alias For HTML/XLS/MDB File ",
                                   {{{"HTML", "OptionHTML"}, {"XLS", "OptionXLS"}, {"MDB", "OptionMDB"}}},
                                   "txtAliaName2",
                                   "File Name",
                                   "txtFileName",
                                   "cmdBrowseFile",
                                   "txtUID2",
                                   "txtPWD2"};
constexpr SourceTabDesign kFolderTab{"Dir Database",
                                     "Frame3",
                                     "Db Alias for Text/Dbase/Paradox",
                                     {{{"txt", "OptionTXT"}, {"dBase", "OptionDbase"}, {"Paradox", "OptionParadox"}}},
                                     "txtAliaName3",
                                     "Database Dir",
                                     "txtDirName",
                                     "cmdBrowse2",
                                     "txtUID3",
                                     "txtPWD3"};

}  // namespace

DlgAddAlias::DlgAddAlias(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgAddAlias") {
    setWindowTitle("Define DbAlias");
    SSTab1_ = &named(new QTabWidget(this), "SSTab1");
    // The tabs are added in the order of the enum Tab (ODBC 0, file 1, folder 2), because
    // takeCurrentTab compares the tab widget's index with those values.
    buildOdbcTab();
    fileTab_ = buildSourceTab(*SSTab1_, kFileTab);
    connect(fileTab_.browse, &QPushButton::clicked, this, [this] { browseFile(); });
    folderTab_ = buildSourceTab(*SSTab1_, kFolderTab);
    connect(folderTab_.browse, &QPushButton::clicked, this, [this] { browseFolder(); });
    auto* layout = new QGridLayout(this);
    layout->addWidget(SSTab1_, 0, 0);
    addOkCancel(*layout, 1);
    fixBorder();
    // Needs the combo box that buildOdbcTab made. The list is read here once; later changes to the
    // data sources show after Refresh.
    GetDSNsAndDrivers();
    registerAs("DlgAddAlias");
}

void DlgAddAlias::buildOdbcTab() {
    QGridLayout& grid = addFramedPage(*SSTab1_, "ODBC", "Frame1", "DB Alias For ODBC Data Source");
    QWidget& frame = *grid.parentWidget();
    txtAliaName1_ = &addBox(frame, grid, 0, "Alias Name", "txtAliaName1");
    cboDSNList_ = &addControl<QComboBox>(frame, "cboDSNList");
    makeTypedCombo(*cboDSNList_);
    auto* dsnCaption = new QLabel("DSN", &frame);
    dsnCaption->setBuddy(cboDSNList_);
    auto& refresh = named(new QPushButton("Refresh", &frame), "cmdRefresh");
    refresh.setAutoDefault(false);
    connect(&refresh, &QPushButton::clicked, this, [this] {
        // Filling appends to the list, so without the clearing each Refresh would show the names
        // twice.
        cboDSNList_->clear();
        GetDSNsAndDrivers();
    });
    grid.addWidget(dsnCaption, 1, 0);
    grid.addWidget(cboDSNList_, 1, 1);
    grid.addWidget(&refresh, 1, 2);
    txtUID1_ = &addBox(frame, grid, 2, "UID", "txtUID1");
    txtPWD1_ = &addBox(frame, grid, 3, "Password", "txtPWD1", true);
    txtDatabase_ = &addBox(frame, grid, 4, "Database", "txtDatabase");
}

void DlgAddAlias::GetDSNsAndDrivers() {
    std::vector<std::string> names{kNoDataSource};
    // The placeholder takes part in the sort like any name; its opening parenthesis puts it ahead
    // of names that start with a letter or digit. The stable sort keeps names that differ only in
    // case in the order in which they were delivered.
    for (std::string& name : DataSourceNames()) names.push_back(std::move(name));
    // the list is a sorted one, which orders without regard to case
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return automation::StrComp(a, b, automation::CompareMethod::Text) < 0;
    });
    AppendListTexts(*cboDSNList_, EntryTexts(names));
    cboDSNList_->setCurrentIndex(0);
}

// Any index other than the file or folder tab, including the -1 of a tab widget without a current
// page, gives the ODBC box.
QLineEdit& DlgAddAlias::aliasNameBox(int tab) const {
    switch (tab) {
    case FileTab: return *fileTab_.aliasName;
    case FolderTab: return *folderTab_.aliasName;
    default: return *txtAliaName1_;
    }
}

void DlgAddAlias::accept() {
    // The base class's accept, which ends the dialog, is reached only with complete results;
    // otherwise the user can correct the entry and press OK again.
    if (takeCurrentTab()) DialogForm::accept();
}

bool DlgAddAlias::takeCurrentTab() {
    const int current = SSTab1_->currentIndex();
    // Alias names left on the other tabs are dropped, so that only the tab in front holds one.
    // This happens before the checks, hence also when OK is then refused; the other boxes of those
    // tabs keep their texts.
    for (const int tab : {OdbcTab, FileTab, FolderTab})
        if (tab != current) aliasNameBox(tab).clear();
    ui::UserInterface& userInterface = context().userInterface();
    const QLineEdit& aliasName = aliasNameBox(current);
    if (isBlank(aliasName)) {
        userInterface.message("Dbalias name is a must");
        return false;
    }
    // The name is normalised once for all tabs: "  Sales " becomes "sales".
    const std::string alias = automation::LCase(trimmed(aliasName));
    if (current == OdbcTab) {
        // Either a data source or a database text is enough; only both missing is refused. The
        // entry "(None)" is text as well, so it passes this test and is handed on literally in
        // strDSN.
        if (cboDSNList_->currentText().isEmpty() && isBlank(*txtDatabase_)) {
            userInterface.message("No datasource specified");
            return false;
        }
        strDSN = cboDSNList_->currentText().toStdString();
        strDatabase = trimmed(*txtDatabase_);
        // the SQLite3 driver makes a database file that is not there, empty: the user hears of
        // it before it is made
        if (!strDatabase.empty() && IsSqliteDataSource(strDSN) && !automation::checkFile(strDatabase, R_OK).found)
            userInterface.message("Database file " + strDatabase +
                                  " does not exist: the SQLite driver will make it, empty");
        strUID = typed(*txtUID1_);
        strPWD = typed(*txtPWD1_);
    } else {
        const SourceTab& tab = current == FileTab ? fileTab_ : folderTab_;
        if (isBlank(*tab.location)) {
            userInterface.message(current == FileTab ? "Database file not specified"
                                                     : "Directory for database files not specified");
            return false;
        }
        // no alias of this tab makes its file: one that is not there is named at once, rather
        // than by the first look at its tables
        if (current == FileTab && !automation::checkFile(trimmed(*tab.location), R_OK).found) {
            userInterface.message("Database file " + trimmed(*tab.location) + " does not exist");
            return false;
        }
        // Cleared because the dialog is reused: a data source from an earlier ODBC alias would
        // otherwise remain beside the file or folder.
        strDSN.clear();
        strDatabase = trimmed(*tab.location);
        // a folder of text or dBase files is named with its files' pattern
        if (current == FolderTab && tab.options[0]->isChecked()) strDatabase += "/*.txt";
        if (current == FolderTab && tab.options[1]->isChecked()) strDatabase += "/*.dbf";
        strUID = typed(*tab.uid);
        strPWD = typed(*tab.pwd);
    }
    // The last result to be set, after every check of the tab has passed.
    strAlias = alias;
    return true;
}

std::optional<std::string> DlgAddAlias::browseSource(const SourceTab& tab, const std::array<const char*, 3>& filters) {
    const char* filter = "";
    // Filters and options are paired by index, so the caller must list its filters in the order of
    // the tab's options. With no option checked the filter stays empty.
    for (std::size_t i = 0; i < filters.size(); ++i)
        if (tab.options[i]->isChecked()) filter = filters[i];
    SharedFileDialog& files = context().fileDialog();
    // The file dialog is shared through the program context, so the filter is set before each
    // showing instead of relying on what an earlier user left there.
    files.setFilter(filter);
    // a cancelled dialog leaves the box as it was
    if (!files.ShowOpen(this)) return std::nullopt;
    return files.FileName();
}

void DlgAddAlias::browseFile() {
    // The order matches the tab's options HTML, XLS and MDB.
    if (const auto file = browseSource(fileTab_, {kHtmlFilter, kWorkbookFilter, kDesktopDatabaseFilter}))
        fileTab_.location->setText(QString::fromStdString(*file));
}

void DlgAddAlias::browseFolder() {
    std::optional<std::string> folder = browseSource(folderTab_, {kTextFilter, kDbaseFilter, kParadoxFilter});
    if (!folder) return;
    // The user points at a file in the folder, and the folder is what remains before the last
    // slash: /data/in/a.txt gives /data/in. The pattern is not added here but on OK, so it follows
    // the option chosen at that time.
    if (const std::size_t slash = folder->rfind('/'); slash != std::string::npos) folder->erase(slash);
    folderTab_.location->setText(QString::fromStdString(*folder));
}

}  // namespace tarnwick
