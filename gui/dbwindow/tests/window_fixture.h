#pragma once
// A database window of a test's alias, with the right clicks that open the object tree's popups.

#include "dbwindow/form_sub_main.h"

#include "dbwindow/dbo_tree.h"
#include "dbwindow/object_tree.h"

#include "private_odbc_ini.h"

#include "common/testing/program_fixture.h"
#include "common/testing/when_shown.h"

#include "zelk/application_database_setup.h"
#include "zelk/tarnwick.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarnwick::testing {

struct ChosenAction {
    std::int16_t index = -100;
    std::string action;
    std::string object;
    int calls = 0;
};

class DatabaseWindowFixture : public ProgramFixture {
protected:
    void TearDown() override {
        window.reset();
        odbcIni.restore();
        ProgramFixture::TearDown();
    }

    // The window of the alias; its chosen node actions are recorded instead of carried out,
    // unless the window's own dispatcher is wanted.
    FormSubMain& openWindow(const std::string& aliasName, bool recordActions = true) {
        window = std::make_unique<FormSubMain>(*context, nullptr);
        auto alias = engine->GetDbAlias(aliasName);
        window->Initialize(alias);
        if (recordActions)
            window->objectTree().setNodeActionHandler(
                [this](std::int16_t& index, std::string& action, const std::string& object) {
                    chosen = {index, action, object, chosen.calls + 1};
                });
        return *window;
    }

    std::string labPath() const {
        zelk::SetUpApplicationDatabase(home);
        return home + "/" + zelk::kExampleDatabaseFile;
    }

    void addUserDsn(const std::string& section) { odbcIni.add(home, section); }

    // Right-clicks the node; when its popup shows, chooses the item of that caption.
    void rightClickChoosing(QTreeWidgetItem& node, const char* popup, const QString& caption) {
        DBOTree& tree = window->objectTree().DBOTreeControl();
        tree.scrollToItem(&node);
        const QPoint at = tree.visualItemRect(&node).center();
        testing::WhenShown choose(popup, [&](QWidget& shown) {
            auto& menu = static_cast<QMenu&>(shown);
            for (QAction* item : menu.actions())
                if (item->text() == caption) menu.setActiveAction(item);
            QTest::keyClick(&menu, Qt::Key_Return);
        });
        QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, at);
        EXPECT_TRUE(choose.fired()) << popup << " did not open";
    }

    // Right-clicks the node and expects no popup at all.
    void rightClickWithoutPopup(QTreeWidgetItem& node) {
        DBOTree& tree = window->objectTree().DBOTreeControl();
        tree.scrollToItem(&node);
        bool opened = false;
        std::vector<std::unique_ptr<testing::WhenShown>> guards;
        for (const char* popup : {"pmnuTable", "pmnuView", "pmnuProc"})
            guards.push_back(std::make_unique<testing::WhenShown>(popup, [&](QWidget& shown) {
                opened = true;
                shown.hide();
            }));
        QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, tree.visualItemRect(&node).center());
        EXPECT_FALSE(opened) << node.text(0).toStdString();
        EXPECT_EQ(chosen.calls, 0);
    }

    std::unique_ptr<FormSubMain> window;
    ChosenAction chosen;
    UserOdbcIni odbcIni;
};

// Waits until the window has read the objects of every folder expanded so far: a folder is
// filled once control is back in the event loop.
inline void waitForFolders(const FormSubMain& window) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.objectTree().fillingFolders(); }, 60000))
        << "the expanded folders were not read";
}

// Expands the node as a click on its sign does, and waits until the window has read its objects.
inline void expandNode(const FormSubMain& window, QTreeWidgetItem& node) {
    node.setExpanded(true);
    waitForFolders(window);
}

inline std::vector<std::string> childTexts(const QTreeWidgetItem& node) {
    std::vector<std::string> texts;
    for (int i = 0; i < node.childCount(); ++i) texts.push_back(node.child(i)->text(0).toStdString());
    return texts;
}

inline QTreeWidgetItem& childNamed(QTreeWidgetItem& node, const std::string& text) {
    for (int i = 0; i < node.childCount(); ++i)
        if (node.child(i)->text(0).toStdString() == text) return *node.child(i);
    throw std::runtime_error("no node " + text + " under " + node.text(0).toStdString());
}

inline int countOf(const std::vector<std::string>& texts, const std::string& text) {
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

}  // namespace tarnwick::testing
