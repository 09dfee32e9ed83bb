// The table-editing step on a plan of the copy tests' source: Apply on a tab stales the other
// two, the one-to-one tab's column edits and their refusals, the many-to-one tab's own source
// tables and join, the review tab's add and delete, and closing the window.

#include "copydb/dlg_copy_db2.h"
#include "copydb/mapping_tab.h"
#include "wizard_fixture.h"

#include "common/helpers/list_controls.h"

#include <QCheckBox>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// The rows of a column list: target=table.source.
QStringList rowsOf(const QTreeWidget& list) {
    QStringList rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem& item = *list.topLevelItem(i);
        // The list's columns run target, source column, source table, so the last two are swapped
        // here: a row of Heading, Title, Album reads "Heading=Album.Title".
        rows << item.text(0) + "=" + item.text(2) + "." + item.text(1);
    }
    return rows;
}

// Reads the plan in CopyJob() and not the widgets, so it shows a tab's column edits only once
// Apply has written them. Uses the same text form as rowsOf, in the plan's order. The table must
// be in the plan, as the item found is dereferenced unchecked.
std::vector<std::string> fieldsOf(const std::string& table) {
    std::vector<std::string> fields;
    const CopyTable& copy = *CopyJob().CopyTables.Item(automation::Variant(table));
    // Positions in the plan's collections start at 1, so the loop runs up to and including
    // Count(). The Variant holds a number here and a name in the lookup above.
    for (std::int32_t i = 1; i <= copy.copyFields.Count(); ++i) {
        const CopyField& field = *copy.copyFields.Item(automation::Variant(i));
        fields.push_back(field.name + "=" + field.stable + "." + field.scolumn);
    }
    return fields;
}

// Starts each test with a two-table plan, Album then Track, and a dialog that is built but not
// run. The plan is the shared CopyJob(), so a test can read an edit's effect straight from it.
class CopyTabsTest : public WizardFixture {
protected:
    void SetUp() override {
        WizardFixture::SetUp();
        // The plan and its target alias are in place before the dialog is built on them; the
        // review tab's test expects to read "tgt" back from the window.
        planWhole({"Album", "Track"});
        CopyJob().tgtAlias = "tgt";
        dialog = std::make_unique<DlgCopyDB2>(*context, frame.get());
        // A fatal failure in SetUp keeps the test body from running on a dialog that did not
        // initialise.
        ASSERT_TRUE(dialog->Init());
    }
    void TearDown() override {
        // The dialog was built on the fixture's context and frame, so it goes before the base
        // class takes those down.
        dialog.reset();
        WizardFixture::TearDown();
    }
    // Loads a table on the many-to-one tab by answering Yes to the question asked for a table with
    // a single source table. Use it only for such a table, since the question is expected each
    // time.
    void loadManyToOne(const char* table) {
        dialog->selectTab(2);
        // The answer has to be queued before the pick, because the question comes up while the
        // pick is being handled.
        ui->expectQuestion(kOneSourceQuestion, ui::Answer::Yes);
        pick(*dialog, "p2_dTableCmb", table);
    }

    std::unique_ptr<DlgCopyDB2> dialog;
};

TEST_F(CopyTabsTest, ApplyOnOneTabStalesTheOtherTwoAndARenamedTableMovesToTheEnd) {
    // Tab indexes count from 0 while selectTab and tabStale count from 1, so index 1 is the tab
    // that selectTab(2) shows.
    EXPECT_EQ(dialog->SSTab1().currentIndex(), 1);  // the many-to-one tab until the caller chooses
    grabWindow(*dialog, "step2-many-to-one-empty");
    dialog->selectTab(1);
    pick(*dialog, "p1_dTableCmb", "Album");
    type(*dialog, "p1_dTableTxt", "AlbumCopy");
    click(*dialog, "p1_applyCmd");
    // A rename to a different name costs the table its place: Album stood first and AlbumCopy now
    // stands last.
    EXPECT_EQ(planTables(), (std::vector<std::string>{"Track", "AlbumCopy"}));
    EXPECT_FALSE(dialog->tabStale(1));
    EXPECT_TRUE(dialog->tabStale(2));
    EXPECT_TRUE(dialog->tabStale(3));
    EXPECT_TRUE(CopyJob().isDirty);
    // The tab that applied the rename stays loaded and follows the table to its new name.
    EXPECT_EQ(dialog->oneToOneTab().loadedTable(), "AlbumCopy");
    grabWindow(*dialog, "step2-one-to-one");

    dialog->selectTab(3);
    // Showing a stale tab refills it and clears its mark, which was still set before selectTab(3).
    EXPECT_FALSE(dialog->tabStale(3));
    EXPECT_EQ(listItems(findWidget<QListWidget>(*dialog, "p3_dTableLst")), QStringList({"Track", "AlbumCopy"}));

    loadManyToOne("Track");
    findWidget<QPlainTextEdit>(*dialog, "p2_filterTxt").setPlainText("Track.TrackId < 10");
    click(*dialog, "p2_applyCmd");
    // The roles are now reversed: the first tab, which applied last time, is stale, and so is the
    // review tab although it was refreshed a moment ago.
    EXPECT_TRUE(dialog->tabStale(1));
    EXPECT_FALSE(dialog->tabStale(2));
    EXPECT_TRUE(dialog->tabStale(3));
    EXPECT_EQ(CopyJob().CopyTables.Item(automation::Variant("Track"))->filter, "Track.TrackId < 10");
    // the tab refilled on showing has forgotten its loaded table
    dialog->selectTab(1);
    EXPECT_EQ(dialog->oneToOneTab().loadedTable(), "");
    // Track and AlbumCopy: the refilled list holds the renamed table once and no longer has Album.
    EXPECT_EQ(findWidget<QComboBox>(*dialog, "p1_dTableCmb").count(), 2);
}

TEST_F(CopyTabsTest, ApplyWithoutEditsAndRenamesToUsedNames) {
    dialog->selectTab(1);
    pick(*dialog, "p1_dTableCmb", "Album");
    ui->expectMessage("Nothing changed");
    click(*dialog, "p1_applyCmd");
    // any letter case of another table's name is refused; the table's own in another case is not
    for (const char* used : {"Track", "TRACK", "track "}) {
        // The third name, "track " with a trailing blank, shows that blanks around a name do not
        // make it a different one.
        type(*dialog, "p1_dTableTxt", used);
        ui->expectMessage("Target table name is used.");
        click(*dialog, "p1_applyCmd");
    }
    // A lone blank counts as an empty name.
    type(*dialog, "p1_dTableTxt", " ");
    ui->expectMessage("Cannot use an empty string as new table name.");
    click(*dialog, "p1_applyCmd");
    // None of the refusals changed a name or the order of the tables.
    EXPECT_EQ(planTables(), (std::vector<std::string>{"Album", "Track"}));
    type(*dialog, "p1_dTableTxt", "ALBUM");
    click(*dialog, "p1_applyCmd");
    // A change of letter case alone keeps the table in first place, unlike the rename to
    // AlbumCopy, which moved it to the end.
    EXPECT_EQ(planTables(), (std::vector<std::string>{"ALBUM", "Track"}));

    // the many-to-one tab applies nothing and says nothing
    loadManyToOne("Track");
    click(*dialog, "p2_applyCmd");
    // The first tab's mark is the evidence here: an Apply that changed the plan would have made it
    // stale.
    EXPECT_FALSE(dialog->tabStale(1));
}

TEST_F(CopyTabsTest, OneToOneColumnEditsAndTheirRefusals) {
    dialog->selectTab(1);
    pick(*dialog, "p1_dTableCmb", "Album");
    const QTreeWidget& list = findWidget<QTreeWidget>(*dialog, "p1_COlDefLv");
    EXPECT_EQ(rowsOf(list), QStringList({"AlbumId=Album.AlbumId", "Title=Album.Title"}));
    // Rows count from 0, so this is the second row; its key is the target column's name.
    EXPECT_EQ(listViewKey(list, 1), "Title");

    pick(*dialog, "p1_dColCmb", "Title");
    EXPECT_EQ(findWidget<QLineEdit>(*dialog, "p1_dColNameTxt").text(), "Title");
    EXPECT_EQ(findWidget<QComboBox>(*dialog, "p1_sColCmb").currentText(), "Title");
    type(*dialog, "p1_dColNameTxt", "Heading");
    click(*dialog, "p1_updateCmd");
    // Update renames the target column where it stands and leaves its source column as it was.
    EXPECT_EQ(rowsOf(list), QStringList({"AlbumId=Album.AlbumId", "Heading=Album.Title"}));

    struct Refusal {
        const char* name;
        const char* button;
        std::string message;
    };
    // The cases run in turn against one list holding AlbumId and Heading. "albumid" collides with
    // AlbumId whatever the letter case. Three blanks are an invalid name, while an empty box is a
    // missing one. The AlbumId of the Update case exists, but it was typed and not picked in
    // p1_dColCmb.
    for (const Refusal& refusal : {
             Refusal{"albumid", "p1_addNewCmd", "albumid is already used as target column name."},
             Refusal{"   ", "p1_addNewCmd", "Invalid name"},
             Refusal{"a\tb", "p1_addNewCmd", "Invalid name"},
             Refusal{"AlbumId", "p1_updateCmd", "You did not select an existing column to update."},
             Refusal{"", "p1_addNewCmd", "target column is missing"},
             Refusal{"Other", "p1_deleteCmd", "cannot delete a item with different names."},
         }) {
        type(*dialog, "p1_dColNameTxt", refusal.name);
        ui->expectMessage(refusal.message);
        click(*dialog, refusal.button);
        // Checked after each refusal, so that a case which did alter the list is named in the
        // failure.
        EXPECT_EQ(rowsOf(list), QStringList({"AlbumId=Album.AlbumId", "Heading=Album.Title"})) << refusal.name;
    }

    // a new column is named after its source column, and comes last
    type(*dialog, "p1_dColNameTxt", "");
    pick(*dialog, "p1_sColCmb", "AlbumId");
    EXPECT_EQ(findWidget<QLineEdit>(*dialog, "p1_dColNameTxt").text(), "AlbumId");
    // The suggested name AlbumId is already taken by a target column, so another is typed. One
    // source column may feed several target columns.
    type(*dialog, "p1_dColNameTxt", "Copy");
    click(*dialog, "p1_addNewCmd");
    EXPECT_EQ(rowsOf(list), QStringList({"AlbumId=Album.AlbumId", "Heading=Album.Title", "Copy=Album.AlbumId"}));
    pick(*dialog, "p1_dColCmb", "AlbumId");
    // Picking the column first puts its name in the name box, which Delete compares with the
    // column chosen.
    click(*dialog, "p1_deleteCmd");
    click(*dialog, "p1_applyCmd");
    EXPECT_EQ(fieldsOf("Album"), (std::vector<std::string>{"Heading=Album.Title", "Copy=Album.AlbumId"}));
}

TEST_F(CopyTabsTest, ManyToOneColumnsKeepTheirSourceTablesAndTheJoin) {
    // a table of one source table: No goes to the one-to-one tab, loading nothing
    dialog->selectTab(2);
    ui->expectQuestion(kOneSourceQuestion, ui::Answer::No);
    pick(*dialog, "p2_dTableCmb", "Track");
    EXPECT_EQ(dialog->SSTab1().currentIndex(), 0);
    EXPECT_EQ(dialog->manyToOneTab().loadedTable(), "");

    loadManyToOne("Track");
    // Meant for the first Add below, made before a source table is picked. The fields checked
    // later hold AlbumTitle once, so that Add left nothing behind.
    ui->expectMessage("source table is missing");
    type(*dialog, "p2_dColNameTxt", "AlbumTitle");
    pick(*dialog, "p2_sColCmb", "Name");
    click(*dialog, "p2_addNewCmd");
    pick(*dialog, "p2_sTableCmb", "Album");
    // The name typed before these picks survives them: the column is added as AlbumTitle and not
    // as Title.
    pick(*dialog, "p2_sColCmb", "Title");
    click(*dialog, "p2_addNewCmd");
    findWidget<QPlainTextEdit>(*dialog, "p2_joinTxt").setPlainText("Track.AlbumId = Album.AlbumId");
    click(*dialog, "p2_applyCmd");
    EXPECT_EQ(fieldsOf("Track"), (std::vector<std::string>{"TrackId=Track.TrackId", "AlbumId=Track.AlbumId",
                                                           "Name=Track.Name", "AlbumTitle=Album.Title"}));
    EXPECT_EQ(CopyJob().CopyTables.Item(automation::Variant("Track"))->join, "Track.AlbumId = Album.AlbumId");
    grabWindow(*dialog, "step2-many-to-one");

    // choosing a column brings its own source table and column back
    pick(*dialog, "p2_dColCmb", "AlbumTitle");
    EXPECT_EQ(findWidget<QComboBox>(*dialog, "p2_sTableCmb").currentText(), "Album");
    EXPECT_EQ(findWidget<QComboBox>(*dialog, "p2_sColCmb").currentText(), "Title");

    // the one-to-one tab refuses a table of two source tables and sends the user here
    dialog->selectTab(1);
    ui->expectMessage(
        "More than one source tables involved in this table copy.\r\nPlease edit it in n-to-1 mapping mode.");
    pick(*dialog, "p1_dTableCmb", "Track");
    // Index 1 is the many-to-one tab: the refusal switches tabs, and the one-to-one tab is left
    // with no table loaded.
    EXPECT_EQ(dialog->SSTab1().currentIndex(), 1);
    EXPECT_EQ(dialog->oneToOneTab().loadedTable(), "");
}

TEST_F(CopyTabsTest, ReviewTabAddsAndDeletesWholeTables) {
    dialog->selectTab(3);
    grabWindow(*dialog, "step2-review");
    click(*dialog, "p3_addCmd");  // no source table: nothing, silently
    pick(*dialog, "p3_sTableCmb", "PlaylistTrack");
    // One name differs from a planned table in letter case, the other in case and a leading blank;
    // both count as used.
    for (const char* used : {"ALBUM", " track"}) {
        type(*dialog, "p3_dTableTxt", used);
        ui->expectMessage("Target table name is used.");
        click(*dialog, "p3_addCmd");
    }
    type(*dialog, "p3_dTableTxt", " ");
    ui->expectMessage("Target table name is missing");
    click(*dialog, "p3_addCmd");
    // The target name is free to differ from the source: Playlist is filled from PlaylistTrack, as
    // its columns show further down.
    type(*dialog, "p3_dTableTxt", "Playlist");
    click(*dialog, "p3_addCmd");
    EXPECT_EQ(planTables(), (std::vector<std::string>{"Album", "Track", "Playlist"}));
    EXPECT_TRUE(dialog->tabStale(1));
    EXPECT_TRUE(dialog->tabStale(2));
    EXPECT_EQ(findWidget<QComboBox>(*dialog, "p3_sTableCmb").count(), 3);  // each source table once

    auto& tables = findWidget<QListWidget>(*dialog, "p3_dTableLst");
    // Row 2 is the third table, the Playlist just added at the end.
    tables.setCurrentRow(2);
    EXPECT_EQ(rowsOf(findWidget<QTreeWidget>(*dialog, "p3_dColumnLv")),
              QStringList({"PlaylistId=PlaylistTrack.PlaylistId", "TrackId=PlaylistTrack.TrackId"}));
    EXPECT_TRUE(findWidget<QCheckBox>(*dialog, "p3_copyIndex").isChecked());
    EXPECT_EQ(findWidget<QLineEdit>(*dialog, "srcDbAliasTxt").text(), "src");
    EXPECT_EQ(findWidget<QLineEdit>(*dialog, "tgtDbAliasTxt").text(), "tgt");

    pick(*dialog, "p3_dTableCmb", "Album");
    // Delete goes by the table picked in p3_dTableCmb: Album goes, though the list's row was last
    // set to Playlist.
    click(*dialog, "p3_deleteCmd");
    EXPECT_EQ(planTables(), (std::vector<std::string>{"Track", "Playlist"}));
    EXPECT_EQ(listItems(tables), QStringList({"Track", "Playlist"}));
}

TEST_F(CopyTabsTest, ClosingTheWindowLeavesOkFalseAndNextSetsIt) {
    {
        // Set up before exec, which does not return until the window has closed.
        WhenShown closer("DlgCopyDB2", [](QWidget& window) { window.close(); });
        dialog->exec();
    }
    EXPECT_FALSE(dialog->ok);
    for (const char* next : {"p1_nextCmd", "p2_nextCmd", "p3_nextCmd"}) {
        DlgCopyDB2 step(*context, frame.get());
        // No tab is selected first, so each Next button has to work whichever tab is in front. A
        // new dialog is used each time, so that ok cannot be left over from the round before.
        WhenShown nextOne("DlgCopyDB2", [next](QWidget& window) { click(window, next); });
        step.exec();
        EXPECT_TRUE(step.ok) << next;
    }
}

}  // namespace
