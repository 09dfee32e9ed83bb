/*
 * Drives the alias and workspace commands of the main window and reads back what they left. A
 * helper that meets a dialog sets up its WhenShown first, since the handler has to answer the
 * dialog while the command is still running, and checks afterwards that it fired. The readers give
 * the alias box, the engine and the open windows separately, so that a test can compare them.
 */
#include "workspace_fixture.h"

#include "main/dlg_del_alias.h"
#include "main/workspace_commands.h"

#include "common/testing/when_shown.h"

#include "automation/collection.h"
#include "zelk/application_database_setup.h"
#include "zelk/db_alias.h"
#include "zelk/tarnwick.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace tarnwick::testing {

void WorkspaceTest::SetUp() {
    MainWindowTest::SetUp();
    // The entries share the log held in windows, so a failFor that a test sets later still reaches
    // the windows made through them.
    main->setEntries(TestWindowEntries(windows));
}

void WorkspaceTest::startEmpty() { ASSERT_TRUE(startCancelled()); }

void WorkspaceTest::addAlias(const std::function<void(DlgAddAlias&)>& fill,
                             const std::vector<std::function<void(DlgAddAlias&)>>& shownAgain) {
    // each showing answered, the dialog is hidden: only then is its next showing awaited
    std::vector<std::unique_ptr<WhenShown>> showings;
    // A std::function, because the handler calls it again to await the next showing. The handlers
    // hold it and showings by reference, so both must live until the command returns.
    std::function<void()> awaitShowing;
    awaitShowing = [&] {
        // Kept by value in the handler: showing 0 goes to fill, showing 1 to shownAgain[0], and so
        // on.
        const std::size_t showing = showings.size();
        showings.push_back(std::make_unique<WhenShown>("DlgAddAlias", [&, showing](QWidget& shown) {
            auto& dialog = static_cast<DlgAddAlias&>(shown);
            if (showing == 0) {
                fill(dialog);
                clickButton(shown, "cmdOK");
            } else if (showing <= shownAgain.size()) {
                shownAgain[showing - 1](dialog);
            } else {
                ADD_FAILURE() << "Define DbAlias shown again, showing " << showing + 1;
                clickButton(shown, "cmdCancel");
            }
            awaitShowing();
        }));
    };
    awaitShowing();
    main->workspace().doAddAlias();
    EXPECT_TRUE(showings.front()->fired());
    // One watcher for the first showing, one for each entry of shownAgain and one still waiting at
    // the end: a single entry makes 3.
    EXPECT_EQ(showings.size(), shownAgain.size() + 2) << "every showing expected, and no other";
}

void WorkspaceTest::addFileAlias(const std::string& name, const std::string& file) {
    addAlias([&](DlgAddAlias& dialog) {
        dialog.SSTab1().setCurrentIndex(1);
        typeInto(*dialog.findChild<QLineEdit*>("txtAliaName2"), QString::fromStdString(name));
        typeInto(*dialog.findChild<QLineEdit*>("txtFileName"), QString::fromStdString(file));
    });
}

void WorkspaceTest::removeAlias(const std::string& typed) {
    WhenShown dialog("DlgDelAlias", [&](QWidget& shown) {
        static_cast<DlgDelAlias&>(shown).Combo1().setEditText(QString::fromStdString(typed));
        clickButton(shown, "cmdOK");
    });
    main->workspace().doRemoveAlias();
    EXPECT_TRUE(dialog.fired());
}

void WorkspaceTest::loadWorkspace(const std::string& file) {
    // A copy, as the command can write the file that the user chose back into its argument.
    std::string fileName = file;
    main->workspace().doLoadWorkspace(fileName);
}

std::vector<std::string> WorkspaceTest::listed() const {
    std::vector<std::string> names;
    const QComboBox& combo = main->workspace().DBO_AliasCombo();
    for (int i = 0; i < combo.count(); ++i) names.push_back(combo.itemText(i).toStdString());
    return names;
}

std::vector<std::string> WorkspaceTest::registered() const {
    std::vector<std::string> names;
    const auto all = context->requireEngine().GetAllDbAliases();
    // The engine's collection counts from 1, so the last item is at count() itself.
    for (std::size_t i = 1; i <= all->count(); ++i) names.push_back(all->item(i).object<zelk::IDbAlias>()->name());
    return names;
}

std::vector<std::string> WorkspaceTest::windowCaptions() const {
    std::vector<std::string> captions;
    for (QMdiSubWindow* window : frame->mdiArea().subWindowList(QMdiArea::CreationOrder)) {
        auto* form = dynamic_cast<TestDatabaseWindow*>(window->widget());
        // A window may still be listed in the area while it unloads; it no longer counts as open.
        if (form && !IsUnloading(*form)) captions.push_back(form->windowTitle().toStdString());
    }
    return captions;
}

bool WorkspaceTest::menuEnabled(const char* name) const {
    return main->findChild<QAction*>(QLatin1String(name))->isEnabled();
}

std::string WorkspaceTest::sqliteCopy(const std::string& name) const {
    const std::string path = home + "/" + name + ".db";
    // copy_file throws when the target exists, so a name can be used once in a home folder.
    fs::copy_file(home + "/" + zelk::kExampleDatabaseFile, path);
    return path;
}

std::string WorkspaceTest::writeWorkspace(const std::string& file,
                                          const std::vector<std::vector<std::string>>& aliases) {
    zelk::ITarnwick& engine = context->requireEngine();
    // All five texts are read by index without a check, so an alias must give the unused ones as
    // empty strings.
    for (const auto& alias : aliases) engine.AddDbAlias(alias[0], alias[1], alias[2], alias[3], alias[4]);
    bool scramble = false;
    const std::string path = home + "/" + file;
    engine.SaveDbAliases(path, scramble);
    for (const auto& alias : aliases) engine.RemoveDbAlias(alias[0]);
    return path;
}

void WorkspaceTest::usePrivateOdbcIni(const std::string& extraSections) {
    // extraSections follows the keys of the closed source and must open with a section header;
    // bare keys would fall into this section.
    odbcIni.add(root, "[" + std::string(kClosedDsn) +
                          "]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=1\nDatabase=none\n\n" +
                          extraSections);
}

}  // namespace tarnwick::testing
