/*
 * Checks the cache of table lists, kept per alias, and the dialog in which the user picks the
 * alias to refresh. The first GetCachedTables for an alias reads the list, and later calls hand
 * out the same shared list until it is refreshed or forgotten. The dialog takes its entries from
 * the main window's alias combo and leaves its outcome in its ok flag. The cache ignores the case
 * of an alias, whereas the dialog's preselection does not.
 */
#include "common/store/db_infor_store.h"
#include "common/dialogs/dlg_refresh.h"

#include "common/testing/program_fixture.h"
#include "common/testing/widget_finder.h"

#include "test_services.h"

#include "automation/engine_error.h"
#include "zelk/engine_errors.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tarnwick;
using tarnwick::testing::comboItems;
using tarnwick::testing::findWidget;

namespace {

std::vector<std::string> namesIn(const automation::Collection& tables) {
    std::vector<std::string> names;
    for (const automation::Variant& name : tables) names.push_back(name.toString());
    return names;
}

class DbInforStoreTest : public tarnwick::testing::ProgramFixture {
protected:
    DbInforStore& cache() { return context->tableCache(); }
};

using Names = std::vector<std::string>;

TEST_F(DbInforStoreTest, OneSharedListPerAliasUntilItIsRefreshed) {
    const std::string file = makeSqliteFile("lab.db", {"CREATE TABLE orders (id INTEGER)"});
    engine->AddDbAlias("Lab", file);
    const auto first = cache().GetCachedTables("Lab");
    ASSERT_TRUE(first);
    EXPECT_EQ(namesIn(*first), Names({"orders"}));

    // Adds a second table to the same database file, so the cached list is now out of date on
    // purpose.
    makeSqliteFile("lab.db", {"CREATE TABLE parts (id INTEGER)"});
    // Compares the pointers, not the names: it has to be the same list object, whatever the case
    // of the alias.
    EXPECT_EQ(cache().GetCachedTables("lab"), first);  // not read again
    EXPECT_EQ(cache().GetCachedTables("LAB"), first);
    EXPECT_EQ(namesIn(*first), Names({"orders"}));

    cache().RefreshCachedTables("lAb");
    const auto fresh = cache().GetCachedTables("Lab");
    // A refresh puts a new list in place of the old one and does not change it, so code that is
    // still going through the old list is not disturbed.
    EXPECT_NE(fresh, first);
    EXPECT_EQ(namesIn(*fresh), Names({"orders", "parts"}));
    EXPECT_EQ(namesIn(*first), Names({"orders"}));  // the old holder keeps its list

    cache().ForgetCachedTables("LAB");
    EXPECT_FALSE(cache().IsCached("Lab"));
    // Forgetting an alias that has no entry is no error.
    cache().ForgetCachedTables("never cached");
    // fresh still holds the forgotten list, so its address cannot be used again; a different
    // pointer therefore proves a new list.
    EXPECT_NE(cache().GetCachedTables("Lab"), fresh);
}

TEST_F(DbInforStoreTest, TheListOfAnOdbcAliasIsCachedToo) {
    TARNWICK_REQUIRE_SOURCE(lite, tarnwick::testing::Server::Sqlite);
    // The file argument stays empty here; the alias is described by the source's name, user and
    // password instead.
    engine->AddDbAlias("shared", "", lite.name, lite.user, lite.password);
    const auto tables = cache().GetCachedTables("shared");
    ASSERT_TRUE(tables);
    EXPECT_EQ(cache().GetCachedTables("SHARED"), tables);
    EXPECT_TRUE(cache().IsCached("Shared"));
}

TEST_F(DbInforStoreTest, AnUnknownAliasRaisesTheEnginesErrorAndCachesNothing) {
    try {
        cache().GetCachedTables("nosuch");
        FAIL() << "an unknown alias gave a list";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), zelk::EngineErrorNumber(44));
        EXPECT_EQ(error.source(), "Quillmoor");
    }
    // A failed read must not leave an entry behind, or the next call would find a list that was
    // never read. The same holds for a failed refresh below.
    EXPECT_FALSE(cache().IsCached("nosuch"));
    EXPECT_THROW(cache().RefreshCachedTables("nosuch"), automation::EngineError);
    EXPECT_FALSE(cache().IsCached("nosuch"));
}

class DlgRefreshTest : public ::testing::Test {
protected:
    std::unique_ptr<ProgramContext> context =
        std::make_unique<ProgramContext>(std::make_shared<tarnwick::testing::ScriptedUserInterface>());
    QWidget owner;
    // Owned by the owner widget, like the dialogs that are created with new below.
    QComboBox* aliasCombo = new QComboBox(&owner);  // the main window's DBO_AliasCombo
};

TEST_F(DlgRefreshTest, TheMainWindowsCurrentAliasIsChosenWhenOneEntryMatchesExactly) {
    context->setAliasCombo(aliasCombo);
    aliasCombo->setEditable(true);
    aliasCombo->addItems({"lab", "pg", "lab"});
    struct Case {
        const char* current;
        int chosen;
    };
    // " lab " is trimmed and then fits entries 0 and 2, of which the later one is chosen. "LAB"
    // differs in case and chooses nothing, and neither does an empty text.
    for (const Case& c : {Case{"pg", 1}, Case{" lab ", 2}, Case{"LAB", -1}, Case{"", -1}}) {
        SCOPED_TRACE(c.current);
        // Changes the text only and not the combo's current index, so the dialog has to go by the
        // text.
        aliasCombo->setEditText(c.current);
        auto* dialog = new DlgRefresh(*context, &owner);
        QComboBox& aliases = findWidget<QComboBox>(*dialog, "ComboAlias");
        EXPECT_EQ(comboItems(aliases), QStringList({"lab", "pg", "lab"}));
        EXPECT_EQ(aliases.currentIndex(), c.chosen);
        if (c.chosen < 0) {
            EXPECT_EQ(aliases.currentText(), "");
        }
        dialog->deleteLater();
    }

    // filled again each time it shows
    DlgRefresh dialog(*context, &owner);
    EXPECT_EQ(dialog.windowTitle(), "Get Fresh Schema Information");
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    // Added after the dialog was built, as entry 3: the dialog can show "mdb" only if it reads the
    // combo again in show().
    aliasCombo->addItem("mdb");
    aliasCombo->setCurrentIndex(3);
    dialog.show();
    EXPECT_EQ(dialog.ComboAlias().currentText(), "mdb");
    QTest::mouseClick(&findWidget<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
    // OK hides the dialog but does not destroy it, so the caller can still read ok and the chosen
    // alias.
    EXPECT_TRUE(dialog.ok);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(DlgRefreshTest, WithoutAliasesTheListIsEmpty) {
    // No alias combo has been set on the context yet; the dialog must open with an empty list all
    // the same.
    DlgRefresh withoutMainWindow(*context, &owner);
    EXPECT_EQ(withoutMainWindow.ComboAlias().count(), 0);

    context->setAliasCombo(aliasCombo);
    DlgRefresh dialog(*context, &owner);
    dialog.show();
    EXPECT_EQ(dialog.ComboAlias().count(), 0);
    QTest::mouseClick(&findWidget<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);
    // OK works without a choice, so ok being true does not promise an alias: the text may be
    // empty.
    EXPECT_TRUE(dialog.ok);
    EXPECT_EQ(dialog.ComboAlias().currentText(), "");
    dialog.show();
    QTest::mouseClick(&findWidget<QPushButton>(dialog, "cmdCancel"), Qt::LeftButton);
    // ok was still true from the first showing, so Cancel has to set it back.
    EXPECT_FALSE(dialog.ok);
}

}  // namespace
