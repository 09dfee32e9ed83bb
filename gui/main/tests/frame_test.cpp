// The frame as a user meets it on each start: most of the screen the first time, the last
// size, place and maximised state later, each child window with its form's last size; the
// alias box with an alias chosen and its tables listed; a title that names the current child.

#include "workspace_fixture.h"

#include "main/workspace_commands.h"

#include "common/testing/form_geometry.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <string>
#include <vector>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

void pressOkWithTheProposedWorkspace(ZelkLogonDlg& dialog) { clickButton(dialog, "OKButton"); }

class FrameTest : public WorkspaceTest {
protected:
    void reopen() {
        closeFrame();
        context.reset();
        openFrame(TestWindowEntries(windows));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.data()));
    }

    QComboBox& aliasBox() const { return findWidget<QComboBox>(*main, "DBO_AliasCombo"); }
    std::vector<std::string> tablesListed() const {
        std::vector<std::string> names;
        auto& list = findWidget<QListWidget>(*main, "DBO_TableList");
        for (int i = 0; i < list.count(); ++i) names.push_back(list.item(i)->text().toStdString());
        return names;
    }
    // The frame's caption as the user reads it: the current child's title while it is maximised.
    QString expectedTitle() const {
        const QMdiSubWindow* current = frame->mdiArea().currentSubWindow();
        if (!current || !current->isMaximized()) return "Tarnwick";
        return "Tarnwick - [" + current->widget()->windowTitle() + "]";
    }
};

TEST_F(FrameTest, TheFirstStartTakesMostOfTheScreenAndLaterStartsRestoreThePlace) {
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GE(frame->width(), free.width() * 8 / 10);
    EXPECT_GE(frame->height(), free.height() * 8 / 10);
    EXPECT_TRUE(free.contains(frame->geometry()));

    frame->setGeometry(40, 30, 760, 480);
    reopen();
    EXPECT_EQ(frame->geometry(), QRect(40, 30, 760, 480));
    EXPECT_FALSE(frame->isMaximized());

    frame->showMaximized();
    reopen();
    EXPECT_TRUE(frame->isMaximized());
}

TEST_F(FrameTest, AChildWindowKeepsItsFormsLastSize) {
    auto makeForm = [] {
        auto* form = new QWidget;
        form->setObjectName("SomeForm");
        form->resize(300, 200);
        return form;
    };
    QMdiSubWindow& first = frame->addChild(*makeForm());
    first.show();
    first.resize(520, 310);
    reopen();
    QMdiSubWindow& again = frame->addChild(*makeForm());
    EXPECT_EQ(again.size(), QSize(520, 310));
}

TEST_F(FrameTest, TheFrameGoesWithItsActiveChildWindow) {
    auto* form = new QWidget;
    form->setObjectName("SomeForm");
    QMdiSubWindow& child = frame->addChild(*form);
    child.show();
    frame->mdiArea().setActiveSubWindow(&child);
    ASSERT_EQ(frame->mdiArea().activeSubWindow(), &child);
    delete frame.data();  // without closing it first: the sanitizer build checks what the area's signals reach
    EXPECT_TRUE(frame.isNull());
}

// While another window of the program is active (a viewer, a dialog without an owner) the
// area has no current child; the maximised child still fills it and the frame names it, and
// after that window closes too.
TEST_F(FrameTest, TheTitleKeepsTheMaximisedChildWhileAnotherWindowIsActive) {
    auto* form = new QWidget;
    form->setObjectName("SomeForm");
    form->setWindowTitle("Some Form");
    QMdiSubWindow& child = frame->addChild(*form);
    child.showMaximized();
    QApplication::setActiveWindow(frame.data());
    frame->mdiArea().setActiveSubWindow(&child);
    ASSERT_EQ(frame->windowTitle(), "Tarnwick - [Some Form]");
    {
        QWidget other;
        other.setWindowTitle("Blob/Clob Viewer");
        other.show();
        QApplication::setActiveWindow(&other);
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->windowTitle(), "Tarnwick - [Some Form]") << "while the other window is active";
    }
    QApplication::setActiveWindow(frame.data());
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->windowTitle(), "Tarnwick - [Some Form]") << "after it closed";
    child.showNormal();
    EXPECT_EQ(frame->windowTitle(), "Tarnwick");
}

TEST_F(FrameTest, AfterLogOnAndLoadTheAliasBoxChoosesAnAliasAndListsItsTables) {
    ASSERT_TRUE(start(pressOkWithTheProposedWorkspace));
    EXPECT_EQ(aliasBox().currentText(), "lab");
    EXPECT_EQ(tablesListed(), (std::vector<std::string>{"LAB_SAMPLE", "LAB_SAMPLE_ARCHIVE"}));

    // the alias chosen last is chosen again after the next load (the file holds lab too)
    const std::string workspace = writeWorkspace(
        "two.zelk", {{"first", sqliteCopy("first"), "", "", ""}, {"second", sqliteCopy("second"), "", "", ""}});
    loadWorkspace(workspace);
    EXPECT_EQ(listed(), (std::vector<std::string>{"lab", "first", "second"}));
    EXPECT_EQ(aliasBox().currentText(), "lab");
    aliasBox().setCurrentIndex(2);
    emit aliasBox().activated(2);
    loadWorkspace(workspace);
    EXPECT_EQ(aliasBox().currentText(), "second");
    EXPECT_EQ(tablesListed(), (std::vector<std::string>{"LAB_SAMPLE", "LAB_SAMPLE_ARCHIVE"}));
}

TEST_F(FrameTest, TheTitleFollowsTheCurrentChildAfterEachCommand) {
    ASSERT_TRUE(start(pressOkWithTheProposedWorkspace));
    EXPECT_EQ(frame->windowTitle(), expectedTitle());
    EXPECT_NE(frame->windowTitle(), "Tarnwick");

    const std::string workspace = writeWorkspace(
        "two.zelk", {{"first", sqliteCopy("first"), "", "", ""}, {"second", sqliteCopy("second"), "", "", ""}});
    loadWorkspace(workspace);
    EXPECT_EQ(frame->windowTitle(), expectedTitle());
    EXPECT_NE(frame->windowTitle(), "Tarnwick");

    removeAlias("second");
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->windowTitle(), expectedTitle());
    EXPECT_NE(frame->windowTitle(), "Tarnwick");

    frame->mdiArea().currentSubWindow()->showNormal();
    EXPECT_EQ(frame->windowTitle(), "Tarnwick");
}

// For review by eye, not compared: the frame with the main window after log-on, the main window
// at its design size and at its smallest, and each page of the Add Alias dialog (a dialog of
// fixed size: its design size is its smallest).
TEST_F(FrameTest, ScreenshotsOfTheMainWindowAndTheAddAliasDialog) {
    ASSERT_TRUE(start(pressOkWithTheProposedWorkspace));
    const QString folder = QCoreApplication::applicationDirPath() + "/screenshots";
    ASSERT_TRUE(QDir().mkpath(folder));
    auto* window = qobject_cast<QMdiSubWindow*>(main->parentWidget());
    ASSERT_TRUE(window);
    frame->mdiArea().setActiveSubWindow(window);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->grab().save(folder + "/main-window.png"));
    EXPECT_EQ(main->geometry(), window->contentsRect());
    EXPECT_EQ(StatusBarEdgeFaults(*main), std::vector<std::string>{});

    window->showNormal();
    const QSize design = main->size();
    // every toolbar button shows at the design size: none is folded behind the extension button
    EXPECT_FALSE(findWidget<QToolButton>(*main, "qt_toolbar_ext_button").isVisible());
    EXPECT_TRUE(main->grab().save(folder + "/main-window-design.png"));
    EXPECT_EQ(StatusBarEdgeFaults(*main), std::vector<std::string>{});
    window->resize(window->minimumSizeHint().expandedTo(main->minimumSize().grownBy(window->contentsMargins())));
    QCoreApplication::processEvents();
    EXPECT_EQ(main->size(), main->minimumSize());
    EXPECT_LT(main->width(), design.width());
    EXPECT_LT(main->height(), design.height());
    EXPECT_TRUE(main->grab().save(folder + "/main-window-smallest.png"));
    EXPECT_EQ(StatusBarEdgeFaults(*main), std::vector<std::string>{});

    int saved = 0;
    WhenShown dialog("DlgAddAlias", [&](QWidget& shown) {
        auto& pages = findWidget<QTabWidget>(shown, "SSTab1");
        for (int page = 0; page < pages.count(); ++page) {
            pages.setCurrentIndex(page);
            saved += shown.grab().save(folder + QStringLiteral("/add-alias-dialog-%1.png").arg(page + 1));
        }
        EXPECT_EQ(shown.minimumSize(), shown.size());
        clickButton(shown, "cmdCancel");
    });
    main->workspace().doAddAlias();
    EXPECT_TRUE(dialog.fired());
    EXPECT_EQ(saved, 3);
}

}  // namespace
