#include "main/dlg_add_alias.h"

#include "common/program_context.h"

#include "automation/vb_text.h"
#include "odbc/data_sources.h"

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

#include <algorithm>

namespace tarnwick {
namespace {

constexpr const char* kNoDataSource = "(None)";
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

QLineEdit& addBox(QWidget& page, QGridLayout& grid, int row, const char* label, const char* name,
                  bool masked = false) {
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

bool isBlank(const QLineEdit& box) { return trimmed(box).empty(); }

// A tab page holding the frame of its kind, whose grid the caller fills.
QGridLayout& addFramedPage(QTabWidget& tabs, const char* tabCaption, const char* frameName, const char* frameCaption) {
    auto* page = new QWidget(&tabs);
    auto& frame = named(new QGroupBox(frameCaption, page), frameName);
    (new QVBoxLayout(page))->addWidget(&frame);
    tabs.addTab(page, tabCaption);
    return *new QGridLayout(&frame);
}

}  // namespace

DlgAddAlias::DlgAddAlias(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgAddAlias") {
    setWindowTitle("Define DbAlias");
    SSTab1_ = &named(new QTabWidget(this), "SSTab1");
    buildOdbcTab();
    buildFileTab();
    buildFolderTab();
    auto* layout = new QGridLayout(this);
    layout->addWidget(SSTab1_, 0, 0);
    addOkCancel(*layout, 1);
    fixBorder();
    GetDSNsAndDrivers();
    registerAs("DlgAddAlias");
}

QWidget& DlgAddAlias::buildOdbcTab() {
    QGridLayout& grid = addFramedPage(*SSTab1_, "ODBC", "Frame1", "DB Alias For ODBC Data Source");
    QWidget& frame = *grid.parentWidget();
    txtAliaName1_ = &addBox(frame, grid, 0, "Alias Name", "txtAliaName1");
    cboDSNList_ = &named(new QComboBox(&frame), "cboDSNList");
    cboDSNList_->setEditable(true);
    cboDSNList_->setInsertPolicy(QComboBox::NoInsert);
    auto* dsnCaption = new QLabel("DSN", &frame);
    dsnCaption->setBuddy(cboDSNList_);
    auto& refresh = named(new QPushButton("Refresh", &frame), "cmdRefresh");
    refresh.setAutoDefault(false);
    connect(&refresh, &QPushButton::clicked, this, [this] {
        cboDSNList_->clear();
        GetDSNsAndDrivers();
    });
    grid.addWidget(dsnCaption, 1, 0);
    grid.addWidget(cboDSNList_, 1, 1);
    grid.addWidget(&refresh, 1, 2);
    txtUID1_ = &addBox(frame, grid, 2, "UID", "txtUID1");
    txtPWD1_ = &addBox(frame, grid, 3, "Password", "txtPWD1", true);
    txtDatabase_ = &addBox(frame, grid, 4, "Database", "txtDatabase");
    return frame;
}

QWidget& DlgAddAlias::buildFileTab() {
    QGridLayout& grid = addFramedPage(*SSTab1_, "File Database", "Frame2", "Db Alias For HTML/XLS/MDB File ");
    QWidget& frame = *grid.parentWidget();
    auto* options = new QHBoxLayout;
    OptionHTML_ = &addOption(frame, *options, "HTML", "OptionHTML");
    OptionXLS_ = &addOption(frame, *options, "XLS", "OptionXLS");
    OptionMDB_ = &addOption(frame, *options, "MDB", "OptionMDB");
    grid.addLayout(options, 0, 0, 1, 3);
    txtAliaName2_ = &addBox(frame, grid, 1, "Alias Name", "txtAliaName2");
    txtFileName_ = &addBox(frame, grid, 2, "File Name", "txtFileName");
    auto& browse = named(new QPushButton("Browse...", &frame), "cmdBrowseFile");
    browse.setAutoDefault(false);
    connect(&browse, &QPushButton::clicked, this, [this] { browseFile(); });
    grid.addWidget(&browse, 2, 2);
    txtUID2_ = &addBox(frame, grid, 3, "User ID", "txtUID2");
    txtPWD2_ = &addBox(frame, grid, 4, "Password", "txtPWD2", true);
    return frame;
}

QWidget& DlgAddAlias::buildFolderTab() {
    QGridLayout& grid = addFramedPage(*SSTab1_, "Dir Database", "Frame3", "Db Alias for Text/Dbase/Paradox");
    QWidget& frame = *grid.parentWidget();
    auto* options = new QHBoxLayout;
    OptionTXT_ = &addOption(frame, *options, "txt", "OptionTXT");
    OptionDbase_ = &addOption(frame, *options, "dBase", "OptionDbase");
    OptionParadox_ = &addOption(frame, *options, "Paradox", "OptionParadox");
    grid.addLayout(options, 0, 0, 1, 3);
    txtAliaName3_ = &addBox(frame, grid, 1, "Alias Name", "txtAliaName3");
    txtDirName_ = &addBox(frame, grid, 2, "Database Dir", "txtDirName");
    auto& browse = named(new QPushButton("Browse...", &frame), "cmdBrowse2");
    browse.setAutoDefault(false);
    connect(&browse, &QPushButton::clicked, this, [this] { browseFolder(); });
    grid.addWidget(&browse, 2, 2);
    txtUID3_ = &addBox(frame, grid, 3, "User ID", "txtUID3");
    txtPWD3_ = &addBox(frame, grid, 4, "Password", "txtPWD3", true);
    return frame;
}

void DlgAddAlias::GetDSNsAndDrivers() {
    std::vector<std::string> names{kNoDataSource};
    try {
        for (const odbc::DataSource& source : odbc::dataSources())
            if (!automation::Trim(source.name).empty()) names.push_back(source.name);
    } catch (...) {
        // the list holds what the driver manager gave before it failed
    }
    // the list is a sorted one, which orders without regard to case
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return automation::StrComp(a, b, automation::CompareMethod::Text) < 0;
    });
    for (const std::string& name : names) cboDSNList_->addItem(QString::fromStdString(name));
    cboDSNList_->setCurrentIndex(0);
}

QLineEdit& DlgAddAlias::aliasNameBox(int tab) const {
    switch (tab) {
    case FileTab: return *txtAliaName2_;
    case FolderTab: return *txtAliaName3_;
    default: return *txtAliaName1_;
    }
}

void DlgAddAlias::accept() {
    if (takeCurrentTab()) DialogForm::accept();
}

bool DlgAddAlias::takeCurrentTab() {
    const int current = SSTab1_->currentIndex();
    for (const int tab : {OdbcTab, FileTab, FolderTab})
        if (tab != current) aliasNameBox(tab).clear();
    ui::UserInterface& userInterface = context().userInterface();
    const QLineEdit& aliasName = aliasNameBox(current);
    if (isBlank(aliasName)) {
        userInterface.message("Dbalias name is a must");
        return false;
    }
    const std::string alias = automation::LCase(trimmed(aliasName));
    if (current == OdbcTab) {
        if (cboDSNList_->currentText().isEmpty() && isBlank(*txtDatabase_)) {
            userInterface.message("No datasource specified");
            return false;
        }
        strDSN = cboDSNList_->currentText().toStdString();
        strDatabase = trimmed(*txtDatabase_);
        strUID = trimmed(*txtUID1_);
        strPWD = trimmed(*txtPWD1_);
    } else if (current == FileTab) {
        if (isBlank(*txtFileName_)) {
            userInterface.message("Database file not specified");
            return false;
        }
        strDSN.clear();
        strDatabase = trimmed(*txtFileName_);
        strUID = trimmed(*txtUID2_);
        strPWD = trimmed(*txtPWD2_);
    } else {
        if (isBlank(*txtDirName_)) {
            userInterface.message("Directory for database files not specified");
            return false;
        }
        strDSN.clear();
        strDatabase = trimmed(*txtDirName_);
        if (OptionTXT_->isChecked()) strDatabase += "/*.txt";
        if (OptionDbase_->isChecked()) strDatabase += "/*.dbf";
        strUID = trimmed(*txtUID3_);
        strPWD = trimmed(*txtPWD3_);
    }
    strAlias = alias;
    return true;
}

void DlgAddAlias::browseFile() {
    const char* filter = OptionHTML_->isChecked()  ? kHtmlFilter
                         : OptionXLS_->isChecked() ? kWorkbookFilter
                         : OptionMDB_->isChecked() ? kDesktopDatabaseFilter
                                                   : "";
    SharedFileDialog& files = context().fileDialog();
    files.setFilter(filter);
    // a cancelled dialog leaves the box as it was
    if (files.ShowOpen(this)) txtFileName_->setText(QString::fromStdString(files.FileName()));
}

void DlgAddAlias::browseFolder() {
    const char* filter = OptionTXT_->isChecked()       ? kTextFilter
                         : OptionDbase_->isChecked()   ? kDbaseFilter
                         : OptionParadox_->isChecked() ? kParadoxFilter
                                                       : "";
    SharedFileDialog& files = context().fileDialog();
    files.setFilter(filter);
    if (!files.ShowOpen(this)) return;
    std::string folder = files.FileName();
    if (const std::size_t slash = folder.rfind('/'); slash != std::string::npos) folder.erase(slash);
    txtDirName_->setText(QString::fromStdString(folder));
}

}  // namespace tarnwick
