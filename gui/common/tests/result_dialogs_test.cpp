/*
 * Drives the filter, sort, row limit, save and picture dialogs through their real Qt widgets, with
 * messages, questions and file choices answered from a script. The fixture builds a ProgramContext
 * on the scripted user interface and gives it the scripted chooser; the tests then obtain a
 * dialog, fill widgets, click, and read result fields such as ok, filename or RowWanted. A modal
 * exec() blocks, so the WhenShown object that answers it must exist beforehand. Likewise an
 * expected message, question or file choice is scripted before the action that triggers it.
 */
#include "common/dialogs/dlg_filter_sort.h"
#include "common/dialogs/dlg_picture.h"
#include "common/dialogs/dlg_row_max.h"
#include "common/dialogs/dlg_save_rst.h"
#include "common/framework/program_context.h"
#include "common/testing/scripted_file_chooser.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"
#include "core/testing/scripted_user_interface.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

class ResultDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui = std::make_shared<ScriptedUserInterface>();
        context = std::make_unique<ProgramContext>(ui);
        files = std::make_shared<ScriptedFileChooser>();
        // Has to be in place before a browse button is clicked, or the request would not reach the
        // scripted answers.
        context->fileDialog().setChooser(files);
    }
    void TearDown() override {
        // The context goes first, so anything shown while it is torn down still counts when the
        // script is verified. The fixture's own shared pointer keeps ui alive past that point.
        context.reset();
        ui->verify();
    }

    void click(QWidget& dialog, const char* name) {
        QTest::mouseClick(&findWidget<QPushButton>(dialog, name), Qt::LeftButton);
    }
    void choose(QComboBox& combo, const QString& text) { combo.setCurrentText(text); }

    std::shared_ptr<ScriptedUserInterface> ui;
    std::shared_ptr<ScriptedFileChooser> files;
    std::unique_ptr<ProgramContext> context;
};

TEST_F(ResultDialogsTest, FilterAddsFieldNamesAndKeepsItsTextForTheNextUse) {
    DlgFilter& dialog = context->defaultInstance<DlgFilter>();
    EXPECT_EQ(dialog.windowTitle(), "Filtering Result");
    EXPECT_TRUE(context->openForms().Exists("DlgFilter"));
    dialog.setFieldNames({"id", "name"});
    // The addition drops the trailing blank but keeps the leading one, so " name " becomes "
    // name". A selection of blanks alone adds nothing, which is why the second click leaves the
    // text as it was.
    choose(dialog.Combo1(), " name ");
    click(dialog, "addColumn");
    choose(dialog.Combo1(), "  ");
    click(dialog, "addColumn");
    EXPECT_EQ(dialog.Text1().toPlainText(), " name");
    // Built before exec() because the lambda has to run while the dialog is up; without it exec()
    // would wait for a click that never comes.
    WhenShown ok("DlgFilter", [&](QWidget& shown) { clickButton(shown, "OKButton"); });
    dialog.exec();
    EXPECT_TRUE(dialog.ok);
    // OK closes the form without discarding it: the context hands out the same object, its text
    // included, until cmdClear empties the box.
    EXPECT_EQ(&context->defaultInstance<DlgFilter>(), &dialog);
    EXPECT_EQ(dialog.Text1().toPlainText(), " name");
    click(dialog, "cmdClear");
    EXPECT_EQ(dialog.Text1().toPlainText(), "");
}

TEST_F(ResultDialogsTest, SortJoinsThreeAdditionsWithTheirDirections) {
    DlgSort& dialog = context->defaultInstance<DlgSort>();
    EXPECT_EQ(dialog.windowTitle(), "Sort Result");
    EXPECT_TRUE(context->openForms().Exists("DlgSort"));
    dialog.setFieldNames({"a", "b", "c"});
    // The flag is true for descending. Ascending adds no keyword, so the text grows from "a DESC"
    // to "a DESC, b" and then to "a DESC, b, c DESC".
    const std::pair<const char*, bool> additions[] = {{"a", true}, {"b", false}, {"c", true}};
    for (const auto& [field, descend] : additions) {
        choose(dialog.Combo1(), field);
        (descend ? dialog.Option2() : dialog.Option1()).setChecked(true);
        click(dialog, "addColumn");
    }
    EXPECT_EQ(dialog.Text1().toPlainText(), "a DESC, b, c DESC");
    WhenShown cancel("DlgSort", [&](QWidget& shown) { clickButton(shown, "CancelButton"); });
    dialog.exec();
    EXPECT_FALSE(dialog.ok);
}

// One typed answer and its outcome. With all set, the 'retrieve all' option is chosen after
// typing, and RowWanted is then expected to be -1 instead of a row count. A null message means
// that none is scripted.
struct RowMaxCase {
    const char* typed;
    bool all;
    std::optional<std::int32_t> accepted;  // none: refused
    const char* message;
};

class RowMaxTest : public ResultDialogsTest, public ::testing::WithParamInterface<RowMaxCase> {};

TEST_P(RowMaxTest, AcceptsOneToRowMaxOrAll) {
    const RowMaxCase& c = GetParam();
    // Constructed directly instead of through defaultInstance, and not listed among the open forms
    // at this point.
    DlgRowMax dialog(*context, nullptr);
    // Set before exec(), because the prompt checked below is already worded with 3000 when the
    // dialog appears.
    dialog.RowMax = 3000;
    EXPECT_FALSE(context->openForms().Exists("DlgRowMax"));
    bool hiddenAfterOk = false;
    WhenShown answer("DlgRowMax", [&](QWidget&) {
        EXPECT_EQ(dialog.Text1().toPlainText().toStdString(),
                  "3000 records can be retrieve by the query.\nIf you do need all of them, choose 'retrieve all'.\n"
                  "If not, please choose 'retrieve top 100 records'.\n100 is a default value, which can be "
                  "replaced\nby any number between 1 and 3000.");
        EXPECT_TRUE(dialog.Option1().isChecked());
        EXPECT_EQ(dialog.Text2().text(), "100");
        dialog.Text2().setText(c.typed);
        if (c.all) dialog.Option2().setChecked(true);
        // Scripted just ahead of accept(), which raises the message while it validates the number.
        if (c.message) ui->expectMessageContaining(c.message);
        dialog.accept();
        // A refused number leaves the dialog open, so the lambda rejects it itself; otherwise
        // exec() would not return. The flag is taken before that reject, which hides the dialog
        // too and would make a refusal look like an acceptance.
        hiddenAfterOk = dialog.isHidden();
        if (!hiddenAfterOk) dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(hiddenAfterOk, c.accepted.has_value()) << c.typed;
    if (c.accepted) {
        EXPECT_TRUE(dialog.ok);
        EXPECT_EQ(dialog.RowWanted, *c.accepted);
    }
}

// 0 and 3001 lie just outside the range, 1 and 3000 on its ends. The text "abc" appears twice:
// with the top-records option it is a type mismatch, but with 'retrieve all' it causes no refusal
// and RowWanted becomes -1.
INSTANTIATE_TEST_SUITE_P(
    Typed, RowMaxTest,
    ::testing::Values(RowMaxCase{"0", false, std::nullopt, "Invalid Number of Records specified."},
                      RowMaxCase{"3001", false, std::nullopt, "Invalid Number of Records specified."},
                      RowMaxCase{"-3", false, std::nullopt, "Invalid Number of Records specified."},
                      RowMaxCase{"abc", false, std::nullopt, "Type mismatch"}, RowMaxCase{"1", false, 1, nullptr},
                      RowMaxCase{"3000", false, 3000, nullptr}, RowMaxCase{"abc", true, -1, nullptr}));

// One save tab with its input and expected result. tab is the zero-based page index, boxes pairs a
// line edit's object name with the text to enter, and the /tmp/ paths are placeholders that the
// test moves to its own folder.
struct SaveCase {
    int tab;
    std::vector<std::pair<const char*, const char*>> boxes;
    std::string supl;
    std::string filename;
};

class SaveRstTest : public ResultDialogsTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveRstTest, OkReadsTheCurrentTab) {
    const SaveCase& c = GetParam();
    DlgSaveRst& dialog = context->defaultInstance<DlgSaveRst>();
    EXPECT_TRUE(context->openForms().Exists("DlgSaveRst"));
    EXPECT_EQ(dialog.SSTab1().currentIndex(), 0);
    // Reset leaves the record delimiter empty, and the first text file case depends on that: it
    // fills in no delimiter and expects "RecordDelimit=" with nothing after it.
    dialog.Reset();
    EXPECT_EQ(findWidget<QLineEdit>(dialog, "txtRecStop").text(), "");
    dialog.SSTab1().setCurrentIndex(c.tab);
    // the cases' files go to a folder of this test's own
    QTemporaryDir folder;
    // Swaps the first "/tmp/", five characters long, for the temporary folder and passes other
    // text such as ";" through unchanged. " /tmp/x.html " keeps its outer blanks, so the dialog
    // itself must trim them to match the expected file name.
    const auto placed = [&](std::string text) {
        const std::size_t at = text.find("/tmp/");
        return at == std::string::npos ? text : text.replace(at, 5, folder.path().toStdString() + "/");
    };
    for (const auto& [name, text] : c.boxes)
        findWidget<QLineEdit>(dialog, name).setText(QString::fromStdString(placed(text)));
    // show() returns at once, unlike exec(), so the click can follow directly in the test body.
    dialog.show();
    click(dialog, "OKButton");
    EXPECT_TRUE(dialog.isHidden());
    EXPECT_TRUE(dialog.ok);
    EXPECT_FALSE(dialog.saveAsTable);
    EXPECT_EQ(dialog.filename, placed(c.filename));
    EXPECT_EQ(dialog.supl, c.supl);
}

// The tabs word supl differently, and an empty box still leaves its key, as in "xsl=". The entry
// "(new line)" is translated to vbcrlf, while ";" is passed on literally.
INSTANTIATE_TEST_SUITE_P(
    Tabs, SaveRstTest,
    ::testing::Values(
        SaveCase{0, {{"TxtHtmlFName", " /tmp/x.html "}, {"TxtHtmlTName", "T"}}, "TableName=T", "/tmp/x.html"},
        SaveCase{1, {{"TxtXmlFName", "/tmp/x.xml"}}, "xsl=", "/tmp/x.xml"},
        SaveCase{2, {{"TxtTextFName", "/tmp/x.txt"}}, "FieldDelimit=, RecordDelimit=", "/tmp/x.txt"},
        SaveCase{2,
                 {{"TxtTextFName", "/tmp/x.txt"}, {"txtFldStop", ";"}, {"txtRecStop", "(new line)"}},
                 "FieldDelimit=;, RecordDelimit=vbcrlf",
                 "/tmp/x.txt"},
        SaveCase{3, {{"txtTextFixFName", "/tmp/f.txt"}}, "format=fixed", "/tmp/f.txt"},
        SaveCase{4, {{"TxtXslFName", "/tmp/b.xlsx"}, {"txtShtName", "S1"}}, "sheet=S1", "/tmp/b.xlsx"}));

TEST_F(ResultDialogsTest, SaveToTableCleansTheAliasAndRefusesEmptyNames) {
    DlgSaveRst& dialog = context->defaultInstance<DlgSaveRst>();
    dialog.Reset();
    dialog.show();
    dialog.SSTab1().setCurrentIndex(5);
    // The alias is what stands between the brackets, trimmed: " x[ lab ]y " gives "lab". OK writes
    // that back to the box and puts it in brackets before the table name, giving "[lab].copy1".
    findWidget<QLineEdit>(dialog, "txtAliasName").setText(" x[ lab ]y ");
    // Blanks count as an empty name. The dialog stays open after the message, so the name can be
    // corrected and OK clicked again.
    findWidget<QLineEdit>(dialog, "txtTableName").setText("  ");
    ui->expectMessage("Table name is empty.");
    click(dialog, "OKButton");
    EXPECT_TRUE(dialog.isVisible());
    findWidget<QLineEdit>(dialog, "txtTableName").setText("copy1");
    click(dialog, "OKButton");
    EXPECT_TRUE(dialog.isHidden());
    EXPECT_TRUE(dialog.saveAsTable);
    EXPECT_EQ(dialog.tableName, "[lab].copy1");
    EXPECT_EQ(findWidget<QLineEdit>(dialog, "txtAliasName").text(), "lab");

    // The same dialog is used again after a successful save. That round left ok true, so Cancel
    // has to set it back to false, or a caller would go on to save after a cancelled dialog.
    dialog.show();
    dialog.SSTab1().setCurrentIndex(0);
    ui->expectMessage("File name is empty.");
    click(dialog, "OKButton");
    EXPECT_TRUE(dialog.isVisible());
    click(dialog, "CancelButton");
    EXPECT_FALSE(dialog.ok);
}

TEST_F(ResultDialogsTest, SaveAsksBeforeOverwritingAndBrowsesWithASaveDialog) {
    QTemporaryDir folder;
    const std::string existing = folder.filePath("old.html").toStdString();
    // The file must really exist, since its presence on disk is what brings up the overwrite
    // question.
    std::ofstream(existing) << "x";
    DlgSaveRst& dialog = context->defaultInstance<DlgSaveRst>();
    dialog.Reset();
    dialog.show();
    dialog.SSTab1().setCurrentIndex(0);
    // The answers are used up in order: the first browse picks the existing file, the second is
    // cancelled.
    files->expectSave(QString::fromStdString(existing)).expectSave(std::nullopt);
    click(dialog, "cmdHtmlBrs");
    click(dialog, "cmdHtmlBrs");  // cancelled: the box keeps its name
    EXPECT_EQ(findWidget<QLineEdit>(dialog, "TxtHtmlFName").text().toStdString(), existing);
    // Declining the overwrite closes the dialog with ok false, whereas an empty name keeps it
    // open.
    ui->expectQuestion(existing + " exists already . Is it ok to overwrite this file?", ui::Answer::Cancel);
    click(dialog, "OKButton");
    EXPECT_TRUE(dialog.isHidden());
    EXPECT_FALSE(dialog.ok);
    EXPECT_EQ(files->requests().size(), 2u);
}

TEST_F(ResultDialogsTest, PictureKeepsTheAreaOfItsLoadAndCopiesItsPicture) {
    DlgPicture& dialog = context->defaultInstance<DlgPicture>();
    EXPECT_EQ(dialog.windowTitle(), "Image Field Display");
    EXPECT_TRUE(context->openForms().Exists("DlgPicture"));
    // These values must not follow the picture: imgWidth is still 5895 after Image1 has been given
    // a pixmap and a size of 20 by 10.
    EXPECT_EQ(dialog.imgWidth, 5895);
    EXPECT_EQ(dialog.imgHeight, 4095);
    QPixmap picture(20, 10);
    picture.fill(Qt::red);
    dialog.Image1().setPixmap(picture);
    dialog.Image1().resize(20, 10);
    EXPECT_EQ(dialog.imgWidth, 5895);
    dialog.show();
    click(dialog, "CopyCmd");
    EXPECT_EQ(QApplication::clipboard()->pixmap().size(), QSize(20, 10));
    click(dialog, "OKButton");
    EXPECT_TRUE(dialog.isHidden());
    // Hiding does not unload the form; loadedInstance still finds the same object after OK.
    EXPECT_EQ(context->loadedInstance<DlgPicture>(), &dialog);
}

}  // namespace
