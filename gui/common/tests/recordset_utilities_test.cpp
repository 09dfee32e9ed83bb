/*
 * Checks how result sets are copied, shown in a grid and saved from it. The copy tests work on an
 * in-memory recordset without a connection, and the row a source stands on matters both before and
 * after each copy. The save tests go through a real engine to files and SQLite tables; the choice
 * made in the save dialog and any message are scripted before the save is started.
 */
#include "common/results/recordset_utilities.h"

#include "common/results/data_grid.h"
#include "common/testing/program_fixture.h"

#include "test_services.h"

#include "ado/recordset.h"
#include "automation/engine_error.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tarnwick;
using automation::Variant;

namespace {

// Five rows: id 1 to 5, name "n1" to "n5", b = id * 10.
std::shared_ptr<ado::Recordset> fiveRows() {
    auto recordset = ado::Recordset::create();
    recordset->fields().append("id", ado::adInteger);
    recordset->fields().append("name", ado::adVarWChar, 20, ado::adFldMayBeNull);
    auto& amount = recordset->fields().append("b", ado::adNumeric, 0, ado::adFldMayBeNull);
    // Precision and scale are set so that the copy test can see them carried over.
    amount.setPrecision(9);
    amount.setNumericScale(2);
    recordset->open();
    for (int id = 1; id <= 5; ++id)
        recordset->loadRow({Variant(id), Variant("n" + std::to_string(id)), Variant(id * 10.0)});
    // Puts the cursor on row 1, the starting point that the moves in the tests count from.
    recordset->moveFirst();
    return recordset;
}

std::vector<int> ids(ado::Recordset& recordset) {
    std::vector<int> values;
    // Both ends being true at once means there are no rows, and moving to the first row of an
    // empty recordset is an error in ADO. The walk leaves the cursor at the end.
    if (!recordset.bof() || !recordset.eof()) recordset.moveFirst();
    for (; !recordset.eof(); recordset.moveNext()) values.push_back(recordset.fields()["id"].value().toInt32());
    return values;
}

TEST(RecordsetCopyTest, ACopyStartsAtTheCurrentRowAndLeavesTheSourceAtItsEnd) {
    auto source = fiveRows();
    // Two rows on from row 1 is row 3, so the copy holds the ids 3, 4 and 5.
    source->move(2);
    auto copy = CopyRecordset(*source, "");
    EXPECT_EQ(ids(*copy), (std::vector<int>{3, 4, 5}));
    EXPECT_TRUE(source->eof());
    EXPECT_EQ(copy->fields()[2].precision(), 9);
    EXPECT_EQ(copy->fields()[2].numericScale(), 2);
    EXPECT_EQ(copy->activeConnection(), nullptr);
}

TEST(RecordsetCopyTest, RowLimitsKeepTheSourceOnTheLastRowCopied) {
    auto source = fiveRows();
    // A limit of 0 still gives the full set of fields, and the source stays on row 1: the move by
    // one that follows reaches row 2.
    auto none = CopyRecordsetRows(*source, 0, "");
    EXPECT_EQ(none->fields().count(), 3u);
    EXPECT_EQ(none->recordCount(), 0);
    source->move(1);
    auto one = CopyRecordsetRows(*source, 1, "");
    EXPECT_EQ(ids(*one), (std::vector<int>{2}));
    // A limited copy stops on the last row it took, here row 2, where CopyRecordset would have run
    // to the end.
    EXPECT_EQ(source->absolutePosition(), 2);
}

TEST(RecordsetCopyTest, NamedFieldsInListOrderAndAMissingOneRaises) {
    auto source = fiveRows();
    auto copy = CopyRecordset(*source, "b, name");
    ASSERT_EQ(copy->fields().count(), 2u);
    EXPECT_EQ(copy->fields()[0].name(), "b");
    EXPECT_EQ(copy->fields()[1].name(), "name");
    EXPECT_EQ(copy->fields()[1].value().toString(), "n1");
    // The first copy ran the source to its end, so it is moved back before the next one.
    source->moveFirst();
    EXPECT_THROW(CopyRecordset(*source, "id, nosuch"), automation::EngineError);
}

TEST(RecordsetCopyTest, TheEnginesCopyHoldsTheFilteredRowsAndSharesNone) {
    auto shown = fiveRows();
    shown->setFilter("id > 3");
    shown->moveLast();
    auto copy = CopyForEngine(*shown, "id > 3");
    EXPECT_EQ(ids(*copy), (std::vector<int>{4, 5}));
    // The filter leaves the rows 4 and 5, with the cursor on the second of them; the copy must not
    // disturb that position in the shown result.
    EXPECT_EQ(shown->absolutePosition(), 2);
    copy->moveLast();
    copy->fields()["name"].setValue(Variant("changed"));
    // Both cursors stand on id 5, so a row shared between the two would show the change here.
    EXPECT_EQ(shown->fields()["name"].value().toString(), "n5");
    // An empty filter text gives all five rows although the shown recordset is still filtered: the
    // argument decides, not the recordset's own filter.
    EXPECT_EQ(ids(*CopyForEngine(*shown, "")), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(ShowRecordsetInGridTest, ThePreviousResultIsClosedButNotOneBoundAgain) {
    QWidget window;
    DataGrid grid(&window);
    grid.hide();
    auto first = fiveRows();
    ShowRecordsetInGrid(grid, first);
    // The window itself is never shown, so visibility is asked relative to it.
    EXPECT_TRUE(grid.isVisibleTo(&window));
    EXPECT_EQ(grid.model()->rowCount(), 5);
    // Binding the same recordset again must not close it as the previous result, or the grid would
    // be left with a closed one.
    ShowRecordsetInGrid(grid, first);
    EXPECT_EQ(first->state(), ado::adStateOpen);
    auto second = fiveRows();
    ShowRecordsetInGrid(grid, second);
    EXPECT_EQ(first->state(), ado::adStateClosed);
    EXPECT_EQ(grid.dataSource(), second);
}

// Saving a grid's result through a real engine, to files and to tables of a SQLite alias.
class SaveGridResultTest : public tarnwick::testing::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // The alias already has a table named taken, which the refusal test tries to save over.
        engine->AddDbAlias("lab", makeSqliteFile("lab.db", {"CREATE TABLE taken (x INTEGER)"}));
        grid = new DataGrid(&window);
        grid->setDataSource(fiveRows());
    }

    void save(SaveResultChoice choice) {
        choice.ok = true;
        // The choice has to be queued before the save asks for it.
        dialogs->expectSaveResult(std::move(choice));
        SaveGridResult(*context, *grid, *engine);
    }

    // The values are given by position, so these two helpers depend on the order of the members of
    // SaveResultChoice.
    static SaveResultChoice toFile(const std::string& path) { return {true, path, "", false, ""}; }
    static SaveResultChoice toTable(const std::string& table) { return {true, "", "", true, table}; }

    QWidget window;
    DataGrid* grid = nullptr;
};

TEST_F(SaveGridResultTest, AHiddenGridOrCancelSavesNothing) {
    grid->hide();
    SaveGridResult(*context, *grid, *engine);  // no dialog expected
    grid->show();
    // A default-made choice stands for Cancel.
    dialogs->expectSaveResult({});
    SaveGridResult(*context, *grid, *engine);
    grid->setDataSource(nullptr);
    SaveGridResult(*context, *grid, *engine);  // nothing to save: no dialog either
}

TEST_F(SaveGridResultTest, TextAndHtmlFilesHoldTheRows) {
    const std::string text = home + "/result.txt";
    const std::string html = home + "/result.html";
    grid->dataSource()->setFilter("id > 3");  // the save takes every row of the result
    save(toFile(text));
    save(toFile(html));
    const std::string written = tarnwick::testing::fileContents(text);
    // n1 and n3 lie outside the filter, so finding them proves that hidden rows are saved too.
    for (const char* value : {"n1", "n3", "n5"}) EXPECT_NE(written.find(value), std::string::npos) << written;
    const std::string page = tarnwick::testing::fileContents(html);
    EXPECT_NE(page.find("<TABLE"), std::string::npos) << page;
    EXPECT_NE(page.find("n2"), std::string::npos) << page;
    EXPECT_EQ(grid->dataSource()->state(), ado::adStateOpen);
}

TEST_F(SaveGridResultTest, AResultSavedAsANewTableAndRefusedOverAnExistingOne) {
    save(toTable("[lab].saved"));
    // The part before the colon names the alias that the statement runs on.
    std::string count = "lab: SELECT COUNT(*) FROM saved";
    EXPECT_EQ(engine->SQLReadOne(count).toInt32(), 5);
    ui->expectMessage("[lab].taken already exists. You have to drop it first before saving the recordset.");
    save(toTable("[lab].taken"));
}

TEST_F(SaveGridResultTest, AMissingFolderShowsTheEnginesErrorAndTheResultStaysOpen) {
    const std::string path = home + "/no/such/folder/result.txt";
    // Only the path is required of the message, as the rest of the wording is not the program's.
    ui->expectMessageContaining(path);  // the engine's own text
    save(toFile(path));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(grid->dataSource()->state(), ado::adStateOpen);
    EXPECT_EQ(grid->dataSource()->recordCount(), 5);
}

TEST_F(SaveGridResultTest, WriteTextFileReplacesTheFileAndShowsAFailure) {
    const std::string path = home + "/notes.txt";
    WriteTextFile(*context, path, "old text that is longer");
    WriteTextFile(*context, path, "new");
    // The shorter text leaves nothing of the longer one behind, and a CR LF is added at the end.
    EXPECT_EQ(tarnwick::testing::fileContents(path), "new\r\n");
    ui->expectMessage("Path not found");
    WriteTextFile(*context, home + "/missing/notes.txt", "x");
}

}  // namespace
