// The "Query Objects" window over a database window's desktop database, opened from the
// window's menu: the list, a chosen query's details, Add, Delete, Update and Execute, and the
// lower strip's Open and Do SQL Read.

#include "procedures/dlg_jet_query.h"

#include "procedures/dlg_jet_query_def.h"

#include "jet_window_fixture.h"

#include "common/testing/widget_finder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>

namespace tarnwick {
namespace {

class DlgJetQueryTest : public testing::JetWindowFixture {
protected:
    ProgramEntries programEntries() const override {
        ProgramEntries entries;
        entries.DlgJetQuery = ShowJetQueryObjects;
        return entries;
    }

    // Opens the window from the database window's menu; the action works in it and the
    // window is closed after it.
    void withQueryObjects(const std::function<void(DlgJetQuery&)>& action) {
        testing::WhenShown shown("DlgJetQuery", [&](QWidget& widget) {
            auto& dialog = static_cast<DlgJetQuery&>(widget);
            action(dialog);
            testing::findWidget<QPushButton>(dialog, "CmdExit").click();
        });
        testing::findWidget<QAction>(*window, "mnuJetQuery").trigger();
        ASSERT_TRUE(shown.fired());
    }

    static std::vector<std::string> entries(const QComboBox& box) {
        std::vector<std::string> names;
        for (int i = 0; i < box.count(); ++i) names.push_back(box.itemText(i).toStdString());
        return names;
    }
    static void choose(DlgJetQuery& dialog, const char* name) {
        QComboBox& box = dialog.QueryList();
        const int at = box.findText(name);
        ASSERT_GE(at, 0) << name;
        box.setCurrentIndex(at);
        emit box.activated(at);
    }
    static void click(DlgJetQuery& dialog, const char* button) { testing::findWidget<QPushButton>(dialog, button).click(); }
    static std::vector<std::string> header(const DataGrid& grid) {
        std::vector<std::string> names;
        if (!grid.dataSource()) return names;
        for (std::size_t i = 0; i < grid.dataSource()->fields().count(); ++i)
            names.push_back(grid.dataSource()->fields()[i].name());
        return names;
    }
    static std::int64_t rowsOf(const DataGrid& grid) { return grid.dataSource() ? grid.dataSource()->recordCount() : -1; }
};

TEST_F(DlgJetQueryTest, OpensWithTheSortedListAndShowsAChosenQuery) {
    withQueryObjects([&](DlgJetQuery& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Query Objects");
        EXPECT_EQ(entries(dialog.QueryList()), (std::vector<std::string>{"All stock", "At least", "Echo", "Restock"}));
        EXPECT_EQ(dialog.QueryList().currentIndex(), -1);
        EXPECT_EQ(dialog.QueryList().currentText(), "");
        EXPECT_EQ(dialog.TextSQL().toPlainText(), "");
        EXPECT_EQ(dialog.ColumnGrid().dataSource(), nullptr);
        EXPECT_EQ(dialog.Dg1Label().text(), "Fields");
        EXPECT_EQ(dialog.Dg2Label().text(), "Params");
        EXPECT_TRUE(dialog.Text3().text().isEmpty());

        choose(dialog, "At least");
        EXPECT_TRUE(dialog.TextSQL().toPlainText().startsWith("PARAMETERS [minqty] Text;"));
        EXPECT_EQ(dialog.TextQueryType().text(), "Select");
        EXPECT_EQ(rowsOf(dialog.ColumnGrid()), 1);  // the one field, item
        EXPECT_EQ(header(dialog.ParameterGrid()), (std::vector<std::string>{"Name", "Value", "Direction", "Type"}));
        EXPECT_EQ(rowsOf(dialog.ParameterGrid()), 1);

        choose(dialog, "All stock");
        EXPECT_EQ(rowsOf(dialog.ParameterGrid()), 0);  // an empty copy

        QWidget* strip = &testing::findWidget<QPushButton>(dialog, "Read");
        EXPECT_GT(strip->geometry().top(), dialog.height());  // below the first area
        std::filesystem::path folder = testing::testDir();
        EXPECT_TRUE(dialog.grab().save(QString::fromStdString((folder / "query-objects.png").string())));
        dialog.resize(dialog.width(), 560);
        EXPECT_TRUE(dialog.grab().save(QString::fromStdString((folder / "query-objects-tall.png").string())));
    });
    ui->verify();
}

TEST_F(DlgJetQueryTest, AddDeleteAndUpdateWorkOnTheNameInTheBox) {
    withQueryObjects([&](DlgJetQuery& dialog) {
        choose(dialog, "At least");
        const QString stored = dialog.TextSQL().toPlainText();
        dialog.TextSQL().setPlainText("SELECT qty FROM stock");

        // Cancel and the close box add nothing and show nothing
        for (const bool closeBox : {false, true}) {
            testing::WhenShown cancel("DlgJetQueryDef", [&](QWidget& widget) {
                auto& definition = static_cast<DlgJetQueryDef&>(widget);
                definition.QueryName().setText("Never");
                if (closeBox)
                    definition.close();
                else
                    definition.CancelButton().click();
            });
            click(dialog, "AddQ");
            EXPECT_TRUE(cancel.fired());
        }
        EXPECT_EQ(dialog.QueryList().count(), 4);

        ui->expectMessage("Query Quantities is added");
        testing::WhenShown add("DlgJetQueryDef", [&](QWidget& widget) {
            auto& definition = static_cast<DlgJetQueryDef&>(widget);
            EXPECT_EQ(definition.windowTitle(), "New Query");
            EXPECT_EQ(definition.TextSQL().toPlainText(), "SELECT qty FROM stock");
            EXPECT_EQ(definition.QueryName().text(), "");
            definition.QueryName().setText("Quantities");
            EXPECT_TRUE(definition.grab().save(QString::fromStdString(testing::testDir() + "/new-query.png")));
            definition.OKButton().click();
        });
        click(dialog, "AddQ");
        EXPECT_TRUE(add.fired());
        EXPECT_EQ(entries(dialog.QueryList()),
                  (std::vector<std::string>{"All stock", "At least", "Echo", "Quantities", "Restock"}));
        EXPECT_EQ(dialog.QueryList().currentText(), "At least");  // the earlier entry, chosen again
        EXPECT_EQ(dialog.TextSQL().toPlainText(), stored);

        ui->expectMessage("Query At least is deleted");
        click(dialog, "DelQ");
        EXPECT_EQ(dialog.QueryList().currentIndex(), -1);
        EXPECT_EQ(dialog.QueryList().findText("At least"), -1);
        EXPECT_EQ(dialog.TextSQL().toPlainText(), stored);  // the old details stay

        ui->expectMessage("Query All stock is updated");
        dialog.QueryList().setEditText("All stock");
        dialog.TextSQL().setPlainText("SELECT item FROM stock WHERE qty > 2");
        click(dialog, "UpQ");
        std::string msg;
        EXPECT_EQ(window->Jdb()->GetQuerySQL("All stock", msg), "SELECT item FROM stock WHERE qty > 2");

        ui->expectMessage("Cannot find Query Nothing");
        dialog.QueryList().setEditText("Nothing");
        click(dialog, "DelQ");
    });
    ui->verify();
}

TEST_F(DlgJetQueryTest, ExecuteAsksForValuesAndShowsRowsOrTheCount) {
    withQueryObjects([&](DlgJetQuery& dialog) {
        choose(dialog, "At least");
        RecordsetModel& model = dialog.ParameterGrid().recordsetModel();
        const QModelIndex value = model.index(0, 1);
        ASSERT_TRUE(model.flags(value) & Qt::ItemIsEditable);

        ui->expectMessage("Please enter value for minqty");
        ASSERT_TRUE(model.setData(value, QString("   ")));
        click(dialog, "ExeQ");
        EXPECT_EQ(dialog.Dg1Label().text(), "Fields");

        ASSERT_TRUE(model.setData(value, QString(" 3 ")));  // handed over without its blanks
        click(dialog, "ExeQ");
        EXPECT_EQ(dialog.Dg1Label().text(), "Result Recordset");
        EXPECT_EQ(rowsOf(dialog.ColumnGrid()), 2);
        EXPECT_EQ(model.data(value).toString(), " 3 ");  // the grid keeps what was typed

        ui->expectMessage("3 rows affected");
        choose(dialog, "Restock");
        EXPECT_EQ(dialog.Dg1Label().text(), "Fields");
        click(dialog, "ExeQ");
        EXPECT_EQ(dialog.Dg1Label().text(), "Fields");

        // output values come before the rows
        choose(dialog, "Echo");
        const std::pair<int, const char*> values[] = {{0, "5"}, {1, "-2.5"}, {4, "1"}};
        for (const auto& [row, text] : values) ASSERT_TRUE(model.setData(model.index(row, 1), QString(text)));
        ui->expectMessage("whole:  5\r\npart: -2.5\r\nnote: \r\nret: ");
        click(dialog, "ExeQ");
        EXPECT_EQ(dialog.Dg1Label().text(), "Result Recordset");
    });
    EXPECT_EQ(qtyOf("cup"), 2);
    ui->verify();
}

TEST_F(DlgJetQueryTest, TheLowerStripReadsStatementsAndOpensOnlyTheOpenFile) {
    const std::string other = makeSqliteFile("other.db", {"CREATE TABLE t (a)"});
    withQueryObjects([&](DlgJetQuery& dialog) {
        dialog.TextSQL().setPlainText("SELECT item FROM stock");
        click(dialog, "Read");
        EXPECT_EQ(dialog.Dg1Label().text(), "Result");
        EXPECT_EQ(rowsOf(dialog.ColumnGrid()), 3);

        ui->expectMessageContaining("syntax error");
        dialog.TextSQL().setPlainText("SELEC item FROM stock");
        click(dialog, "Read");
        EXPECT_EQ(dialog.Dg1Label().text(), "Result");
        EXPECT_EQ(rowsOf(dialog.ColumnGrid()), 3);

        ui->expectMessageContaining(window->Jdb()->DbName());
        dialog.Text3().setText(QString::fromStdString(other));
        click(dialog, "Command1");
        EXPECT_EQ(dialog.QueryList().count(), 4);

        dialog.Text3().setText(QString::fromStdString(window->Jdb()->DbName()));
        click(dialog, "Command1");
        EXPECT_EQ(entries(dialog.QueryList()), (std::vector<std::string>{"All stock", "All stock", "At least", "At least",
                                                                          "Echo", "Echo", "Restock", "Restock"}));
    });
    EXPECT_TRUE(window->Jdb()->ConnectionOk());
    ui->verify();
}

}  // namespace
}  // namespace tarnwick
