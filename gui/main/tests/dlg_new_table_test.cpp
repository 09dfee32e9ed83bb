/*
 * Runs the Create Table dialog from the main window against a real engine with two SQLite aliases,
 * db1 as the source and lab as the target. The tests open the dialog by the window's command, fill
 * in the table name and the query, and press its buttons. They then check the messages, the rows
 * that arrived and the state of the dialog. The context keeps one dialog instance, which is hidden
 * and shown again, so a second opening gives the same object.
 */
#include "form_main_fixture.h"

#include "main/dlg_new_table.h"
#include "main/main_commands.h"
#include "main/object_pane_commands.h"

#include "common/store/db_infor_store.h"
#include "common/testing/widget_finder.h"

#include "ado/recordset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// Adds the two aliases to the main window fixture; the base SetUp must run first, as it provides
// the engine.
class DlgNewTableTest : public FormMainFixture {
protected:
    void SetUp() override {
        FormMainFixture::SetUp();
        // A table name with a space, a column named by an SQL keyword and a value with a quote
        // (k'2) make the copy depend on correct quoting.
        engine->AddDbAlias("db1", makeSqliteFile("db1.db", {"CREATE TABLE \"Order Details\" (ID INTEGER, \"Key\" TEXT)",
                                                            "INSERT INTO \"Order Details\" VALUES (1, 'k1')",
                                                            "INSERT INTO \"Order Details\" VALUES (2, 'k''2')"}));
        engine->AddDbAlias("lab", makeSqliteFile("lab.db", {"CREATE TABLE other (a INTEGER)"}));
    }

    // Goes through the command as a user would, then fetches the instance that the context holds.
    DlgNewTable& open() {
        main->commands().doCreateTable();
        auto* dialog = context->loadedInstance<DlgNewTable>();
        EXPECT_TRUE(dialog && dialog->isVisible());
        return *dialog;
    }

    static void fill(DlgNewTable& dialog, const QString& table, const QString& query) {
        dialog.txtTable().setText(table);
        dialog.txtQuery().setPlainText(query);
    }

    static void press(DlgNewTable& dialog, const char* button) {
        QTest::mouseClick(&findWidget<QPushButton>(dialog, button), Qt::LeftButton);
    }

    // For statements that return a count: reads the first field of the first row and closes the
    // recordset before returning.
    std::int32_t rowsOf(std::string statement) {
        auto rows = engine->SQLRead(statement);
        const std::int32_t count = rows->fields().item(std::size_t{0}).value().toInt32();
        rows->close();
        return count;
    }
};

TEST_F(DlgNewTableTest, ExecuteCreatesTheTableAndTheDialogKeepsItsTextsForTheNext) {
    DlgNewTable& dialog = open();
    EXPECT_EQ(dialog.windowTitle(), "Create Table");
    EXPECT_TRUE(context->openForms().Exists("DlgNewTable"));
    fill(dialog, "[lab].t_copy", "SELECT ID, \"Key\" FROM [db1].\"Order Details\"");
    ui->expectMessage("Table [lab].t_copy is created successfully.");
    press(dialog, "OKButton");
    // Counting by the two key values shows that both rows were copied with their data, including
    // the one with the quote.
    EXPECT_EQ(rowsOf("SELECT COUNT(*) FROM [lab].t_copy WHERE \"Key\" IN ('k1', 'k''2')"), 2);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.txtTable().text(), "[lab].t_copy");

    // The texts are still in the boxes, so the second press asks for the same table again.
    ui->expectMessageContaining("t_copy");  // the engine's own failure: the table exists
    press(dialog, "OKButton");
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(DlgNewTableTest, EmptyBoxesAreRefusedBeforeTheEngineIsAsked) {
    DlgNewTable& dialog = open();
    // Spaces alone count as empty in both boxes.
    fill(dialog, "   ", "SELECT 1");
    ui->expectMessage("Target table name not specified.");
    press(dialog, "OKButton");
    fill(dialog, "[lab].t2", "   ");
    ui->expectMessage("Query to copy structure/data not specified.");
    press(dialog, "OKButton");
    // The target's own catalogue shows that the refused request created no table.
    EXPECT_EQ(rowsOf("SELECT COUNT(*) FROM [lab].sqlite_master WHERE name = 't2'"), 0);
}

TEST_F(DlgNewTableTest, ExitHidesAndTheNextOpeningStartsEmptyTheNewTableListedOnlyAfterRefresh) {
    auto& aliases = findWidget<QComboBox>(*main, "DBO_AliasCombo");
    aliases.addItem("lab");
    aliases.setCurrentIndex(0);
    main->objectPane().DBO_AliasCombo_Click();
    auto& tables = findWidget<QListWidget>(*main, "DBO_TableList");
    // The one table is "other", made by the fixture.
    ASSERT_EQ(tables.count(), 1);

    DlgNewTable& dialog = open();
    fill(dialog, "[lab].t_copy", "SELECT * FROM [db1].\"Order Details\"");
    ui->expectMessage("Table [lab].t_copy is created successfully.");
    press(dialog, "OKButton");
    press(dialog, "CancelButton");
    EXPECT_TRUE(dialog.isHidden());
    // Exit only hides the dialog: it stays among the open forms.
    EXPECT_TRUE(context->openForms().Exists("DlgNewTable"));

    DlgNewTable& again = open();
    // The same object comes back, but with its two texts emptied.
    EXPECT_EQ(&again, &dialog);
    EXPECT_EQ(again.txtTable().text(), "");
    EXPECT_EQ(again.txtQuery().toPlainText(), "");

    // Choosing the alias again still lists one table, although t_copy exists by now. Only after
    // RefreshCachedTables does the list hold both other and t_copy.
    main->objectPane().DBO_AliasCombo_Click();
    EXPECT_EQ(tables.count(), 1);
    context->tableCache().RefreshCachedTables("lab");
    main->objectPane().DBO_AliasCombo_Click();
    EXPECT_EQ(tables.count(), 2);
}

TEST_F(DlgNewTableTest, TheEditingToolWaitsForTheColumnEditor) {
    DlgNewTable& dialog = open();
    // With no DlgColEdit2 entry set, the button is disabled and its tooltip gives the reason.
    EXPECT_FALSE(dialog.EditorOn().isEnabled());
    EXPECT_EQ(dialog.EditorOn().toolTip().toStdString(), ProgramEntries{}.missingReason("DlgColEdit2"));

    std::vector<bool> calls;
    ProgramEntries entries;
    entries.DlgColEdit2 = [&](ProgramContext&, DlgNewTable& bound, bool shown) {
        EXPECT_EQ(&bound, &dialog);
        calls.push_back(shown);
    };
    // The entries are set first and the dialog is opened again before the button is expected to be
    // enabled.
    main->setEntries(std::move(entries));
    open();
    ASSERT_TRUE(dialog.EditorOn().isEnabled());
    QTest::mouseClick(&dialog.EditorOn(), Qt::LeftButton);
    QTest::mouseClick(&dialog.EditorOn(), Qt::LeftButton);
    // The button works as a switch: the first click calls the entry with true, the second with
    // false.
    EXPECT_EQ(calls, std::vector<bool>({true, false}));
}

}  // namespace
