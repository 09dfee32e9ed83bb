/*
 * Drives the clipboard commands and the web site command through a real form and the application's
 * one clipboard. The fixture builds a form with several kinds of control; its helper copied() puts
 * a marker on the clipboard, focuses a control, runs EditCopy and returns the clipboard's text.
 * Grid tests bind a filtered recordset first and choose the copy format on the context before they
 * copy. Since the clipboard outlives a single command, a test that expects it to be left alone
 * first writes a text that it can recognise.
 */
#include "common/framework/clipboard_commands.h"

#include "common/results/data_grid.h"
#include "common/system/browser_automation.h"
#include "common/testing/program_fixture.h"
#include "common/testing/recording_program.h"

#include "ado/recordset.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>

using namespace tarnwick;
using automation::Variant;

namespace {

QClipboard& clipboard() { return *QApplication::clipboard(); }

// ID 1, 22, 3, 44, 5 and NAME "xy", Null, "c", "dd", "e".
std::shared_ptr<ado::Recordset> idsAndNames() {
    auto recordset = ado::Recordset::create();
    recordset->fields().append("ID", ado::adInteger);
    recordset->fields().append("NAME", ado::adVarWChar, 20, ado::adFldMayBeNull);
    recordset->open();
    // The widths matter to the tests below: "22" is as wide as the header "ID", while "xy" is
    // narrower than "NAME". "dd" stands only in the row with ID 44, which the filter of
    // filteredGrid() hides, so finding it in a copy means that the filter was ignored.
    const std::vector<std::pair<int, Variant>> rows = {
        {1, Variant("xy")}, {22, Variant::null()}, {3, Variant("c")}, {44, Variant("dd")}, {5, Variant("e")}};
    for (const auto& [id, name] : rows) recordset->loadRow({Variant(id), name});
    recordset->moveFirst();
    return recordset;
}

// A form with a control of each kind that the commands know, and a tree view they do not; the
// program settings of each test are its own (a new installation's).
class ClipboardCommandsTest : public tarnwick::testing::ProgramFixture {
protected:
    void SetUp() override {
        // Set before the base SetUp, so that a configuration folder looked up there is already
        // this test's own.
        configHome.emplace("XDG_CONFIG_HOME", tarnwick::testing::makeTempFolder("clipboard-config"));
        ProgramFixture::SetUp();
        // A folder of its own lets temporaryFolderIsEmpty() show that a copy left no file behind.
        context->setProgramTempDir(tarnwick::testing::makeTempFolder("clipboard-temp"));
        auto* layout = new QVBoxLayout(&form);
        text = add<QLineEdit>(layout);
        text->setText("abcd");
        combo = add<QComboBox>(layout);
        combo->addItems({"first", "second"});
        // The second entry, so that a command that took the first one would be noticed.
        combo->setCurrentIndex(1);
        list = add<QListWidget>(layout);
        list->addItems({"north", "south"});
        list->setCurrentRow(0);
        picture = add<QLabel>(layout);
        picture->setPixmap(QPixmap(30, 20));
        // A QLabel has the policy Qt::NoFocus by default, and the picture has to be the form's
        // focused control when a command runs.
        picture->setFocusPolicy(Qt::StrongFocus);
        tree = add<QTreeWidget>(layout);
        grid = add<DataGrid>(layout);
        form.show();
        form.activateWindow();
    }

    template <typename T>
    T* add(QVBoxLayout* layout) {
        // The form is the parent and deletes the control, so the fixture's raw pointers own
        // nothing and stay valid as long as the form does.
        auto* control = new T(&form);
        layout->addWidget(control);
        return control;
    }

    void focus(QWidget* control) {
        control->setFocus();
        // ASSERT_EQ returns from the function it stands in, so this helper has to return void; a
        // failure here does not end the test that called it.
        ASSERT_EQ(form.focusWidget(), control);
    }

    QString copied(QWidget* control) {
        // The marker separates two outcomes: "before" afterwards means that the command left the
        // clipboard alone, "" that it emptied it.
        clipboard().setText("before");
        focus(control);
        EditCopy(*context, form);
        return clipboard().text();
    }

    // The grid shows the rows whose ID is below 40 (1, 22, 3, 5) and stands on its third row.
    std::shared_ptr<ado::Recordset> filteredGrid() {
        auto recordset = idsAndNames();
        recordset->setFilter("ID < 40");
        // Two rows on from the first visible one: the filter leaves 1, 22, 3 and 5, so this is ID
        // 3 at position 3. The move comes before the binding, so the grid has to take over a
        // position that already exists.
        recordset->move(2);
        grid->setDataSource(recordset);
        return recordset;
    }

    void TearDown() override {
        ProgramFixture::TearDown();
        std::error_code ignored;
        // The variable still names the test's folder here, so the folder must go before configHome
        // is reset. The error code overload keeps a failed removal from throwing.
        std::filesystem::remove_all(qEnvironmentVariable("XDG_CONFIG_HOME").toStdString(), ignored);
        configHome.reset();
    }

    bool temporaryFolderIsEmpty() const { return std::filesystem::is_empty(context->programTempDir()); }

    std::optional<tarnwick::testing::ScopedEnvironment> configHome;
    QWidget form;
    QLineEdit* text = nullptr;
    QComboBox* combo = nullptr;
    QListWidget* list = nullptr;
    QLabel* picture = nullptr;
    QTreeWidget* tree = nullptr;
    DataGrid* grid = nullptr;
};

TEST_F(ClipboardCommandsTest, CopyAndCutOfATextBoxSelection) {
    // Start 1 and length 2 of "abcd" select "bc"; the cut then leaves "ad". EditCut works on the
    // focus and selection that copied() left in place.
    text->setSelection(1, 2);
    EXPECT_EQ(copied(text), "bc");
    EditCut(*context, form);
    EXPECT_EQ(clipboard().text(), "bc");
    EXPECT_EQ(text->text(), "ad");
}

TEST_F(ClipboardCommandsTest, WithoutSelectionTheWholeTextIsCopiedAndNothingCut) {
    text->deselect();
    EXPECT_EQ(copied(text), "abcd");
    // Emptied, so that the "abcd" checked next can only come from EditCut: without a selection it
    // copies the whole text but removes nothing.
    clipboard().clear();
    EditCut(*context, form);
    EXPECT_EQ(clipboard().text(), "abcd");
    EXPECT_EQ(text->text(), "abcd");
}

TEST_F(ClipboardCommandsTest, PasteReplacesTheTextBoxSelection) {
    text->setSelection(1, 2);
    focus(text);
    clipboard().setText("XYZ");
    EditPaste(form);
    EXPECT_EQ(text->text(), "aXYZd");
}

TEST_F(ClipboardCommandsTest, CombosListsAndPicturesAreCopiedButNeverCutOrPasted) {
    EXPECT_EQ(copied(combo), "second");
    EXPECT_EQ(copied(list), "north");
    // A picture arrives as an image and not as text, so the returned text is of no use here.
    copied(picture);
    EXPECT_EQ(clipboard().image().size(), QSize(30, 20));
    for (QWidget* control : std::vector<QWidget*>{combo, list, picture}) {
        focus(control);
        clipboard().setText("kept");
        EditPaste(form);
        EditCut(*context, form);
        // Cutting from these controls must not even copy, unlike a cut in a text box without a
        // selection.
        EXPECT_EQ(clipboard().text(), "kept");
    }
    EXPECT_EQ(combo->currentText(), "second");
}

TEST_F(ClipboardCommandsTest, AnotherKindOfControlLeavesTheClipboardEmpty) {
    // Empty and not "before": for a control it does not know, EditCopy still clears the clipboard.
    EXPECT_EQ(copied(tree), "");
    EXPECT_EQ(copied(grid), "");  // a grid without a result
}

TEST_F(ClipboardCommandsTest, AFilteredGridCopiesItsRowsAsFixedWidthText) {
    const auto shown = filteredGrid();
    // A column is as wide as its longest entry, header included, plus one space: 2 + 1 for ID and
    // 4 + 1 for NAME. So 1 and "xy" give "1  " and "xy   ", and the Null beside 22 gives five
    // spaces. Lines are joined by CR LF, with none after the last.
    EXPECT_EQ(copied(grid), "ID NAME \r\n1  xy   \r\n22      \r\n3  c    \r\n5  e    ");
    // Copying must leave both the recordset and the grid on the row where they stood.
    EXPECT_EQ(shown->absolutePosition(), 3);
    EXPECT_EQ(grid->currentIndex().row(), 2);
}

TEST_F(ClipboardCommandsTest, AnEmptyResultCopiesItsHeader) {
    auto empty = idsAndNames();
    empty->setFilter("ID > 100");
    grid->setDataSource(empty);
    EXPECT_EQ(copied(grid), "ID NAME ");
}

TEST_F(ClipboardCommandsTest, AFilteredGridCopiesItsRowsAsDelimitedText) {
    const auto shown = filteredGrid();
    context->setCopyFormat("Text");
    const QString copy = copied(grid);
    // Null becomes an empty field, hence "22,". Skipping empty parts accepts a line break at the
    // end of the copy.
    EXPECT_EQ(copy.split("\r\n", Qt::SkipEmptyParts), QStringList({"ID,NAME", "1,xy", "22,", "3,c", "5,e"}))
        << copy.toStdString();
    EXPECT_EQ(shown->absolutePosition(), 3);
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(ClipboardCommandsTest, AFilteredGridCopiesItsRowsAsHtml) {
    filteredGrid();
    context->setCopyFormat("HTML");
    copied(grid);
    const QMimeData* data = clipboard().mimeData();
    ASSERT_TRUE(data->hasHtml());
    const QString html = data->html();
    EXPECT_TRUE(html.contains("<TABLE", Qt::CaseInsensitive)) << html.toStdString();
    for (const char* value : {"xy", "22", "c"}) EXPECT_TRUE(html.contains(value)) << value;
    EXPECT_FALSE(html.contains("dd"));
    // A plain text form goes onto the clipboard beside the HTML, for programs that take no markup.
    EXPECT_TRUE(data->text().contains("xy"));
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(ClipboardCommandsTest, AnUnknownCopyFormatCopiesNothing) {
    filteredGrid();
    context->setCopyFormat("Excel");
    EXPECT_EQ(copied(grid), "");
}

TEST_F(ClipboardCommandsTest, AFailedSaveOfTheEngineCopiesNothing) {
    filteredGrid();
    context->setCopyFormat("Text");
    // A disk that takes no more than a few bytes per file.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit original{};
    ::getrlimit(RLIMIT_FSIZE, &original);
    // Only the soft limit is lowered; with the hard limit untouched, the process may raise it
    // again afterwards. SIGXFSZ is ignored above because its default action would end the process,
    // whereas now the write just fails.
    rlimit tiny = original;
    tiny.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    ui->expectMessageContaining("Cannot write");
    // The result is kept and checked after the limit is restored, since the limit holds for the
    // whole process and not just for the copy.
    const QString copy = copied(grid);
    ::setrlimit(RLIMIT_FSIZE, &original);
    EXPECT_EQ(copy, "");
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(ClipboardCommandsTest, OnlyHtmlFilesAreCopiedAsHtml) {
    const std::string folder = context->programTempDir();
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read. Its content is markup on purpose: the extension decides, and ".HTM" below shows
    // that case does not matter.
    std::ofstream(folder + "/result.txt") << "<b>plain</b>";
    std::ofstream(folder + "/page.HTM") << "<table><tr><td>cell</td></tr></table>";
    clipboard().setText("kept");
    CopyHtmlToClipboard(*ui, folder + "/result.txt");
    EXPECT_EQ(clipboard().text(), "kept");
    CopyHtmlToClipboard(*ui, folder + "/page.HTM");
    EXPECT_TRUE(clipboard().mimeData()->html().contains("<td>cell</td>"));
    EXPECT_EQ(clipboard().text().trimmed(), "cell");
    EXPECT_TRUE(HiddenBrowserIsOpen());
}

TEST_F(ClipboardCommandsTest, TheWebSiteOpensInTheBrowser) {
    tarnwick::testing::RecordingProgram browser("xdg-open");
    // The recording program's folder comes first in PATH, so its xdg-open is found ahead of an
    // installed one.
    const std::string path = browser.folder() + ":" + qEnvironmentVariable("PATH").toStdString();
    tarnwick::testing::ScopedEnvironment searchPath("PATH", path);
    context->settings().setWebSite("https://example.org/tarnwick");
    OpenWebSite(*context);
    EXPECT_EQ(browser.waitForArguments(), QStringList{"https://example.org/tarnwick"});
}

// The maker's address is a setting that nobody has set on a new installation: nothing opens.
TEST_F(ClipboardCommandsTest, NoWebSiteIsSetAtFirst) {
    EXPECT_TRUE(context->settings().webSite().isEmpty());
    EXPECT_NO_THROW(OpenWebSite(*context));
}

}  // namespace
