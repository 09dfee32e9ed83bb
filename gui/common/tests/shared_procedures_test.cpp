/*
 * Exercises the small helpers that forms share: bounds checks, raising errors again, prompts,
 * inserting text at the caret, menu arrays, logging, white space and collections. Failures travel
 * as automation::EngineError, so the tests catch that type and compare its number, source and
 * description. Most tests need only a widget or a collection of their own; the logging and alias
 * tests use ProgramFixture, which supplies the context and the engine that the helpers reach
 * through it.
 */
#include "common/framework/shared_procedures.h"

#include "common/helpers/sql_text_helpers.h"

#include "common/framework/form_conventions.h"
#include "common/framework/text_box_progress.h"
#include "common/testing/program_fixture.h"
#include "core/testing/scripted_user_interface.h"

#include "automation/engine_error.h"
#include "zelk/sql_char_classes.h"
#include "zelk/tarnwick.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace tarnwick;
using tarnwick::testing::ScriptedUserInterface;

namespace {

TEST(SharedProceduresTest, CheckArrayBounds) {
    struct Case {
        std::int16_t index, upper, lower;
        bool raises;
    };
    // Both bounds are inclusive: 250 and 0 pass, while 251 and -1 raise. The last case is an array
    // of one element, where 0 is both the upper and the lower bound.
    for (const Case& c : {Case{251, 250, 0, true}, Case{-1, 250, 0, true}, Case{0, 250, 0, false},
                          Case{250, 250, 0, false}, Case{0, 0, 0, false}}) {
        SCOPED_TRACE(c.index);
        if (!c.raises) {
            EXPECT_NO_THROW(CheckArrayBounds(c.index, c.upper, c.lower));
            continue;
        }
        try {
            CheckArrayBounds(c.index, c.upper, c.lower);
            ADD_FAILURE() << "nothing raised";
        } catch (const automation::EngineError& error) {
            // Compared as unsigned because 0x80040100 has its top bit set, so a signed 32-bit
            // number holding it would be negative.
            EXPECT_EQ(static_cast<std::uint32_t>(error.number()), 0x80040100u);
            EXPECT_EQ(error.source(), "ZELK");
            EXPECT_EQ(error.description(), "Out of array bounds.");
        }
    }
}

TEST(SharedProceduresTest, ReRaiseLastErrorRaisesTheErrorInHandUnchanged) {
    try {
        try {
            throw automation::EngineError(0x80040100 + 44, "Quillmoor", "Alias x is not defined yet");
        } catch (...) {
            // Called while the handler is still active, because that is when there is a current
            // exception to raise again. The outer handler must receive the number, source and
            // description that were thrown.
            ReRaiseLastError();
        }
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), 0x80040100 + 44);
        EXPECT_EQ(error.source(), "Quillmoor");
        EXPECT_EQ(error.description(), "Alias x is not defined yet");
    }
    // Here no exception is being handled, so there is nothing to pass on, and the error that comes
    // out carries kInvalidProcedureCall instead.
    try {
        ReRaiseLastError();
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), automation::vb_error::kInvalidProcedureCall);
    }
}

TEST(SharedProceduresTest, SmallHelpers) {
    JobTypeNames names;
    InitJobTypes(names);
    EXPECT_EQ(names[0], "COMPARE_DATA");
    EXPECT_EQ(names[5], "RELOCATE_DATA");
    EXPECT_EQ(names[7], "VALIDATION_UDF");

    // The value must contain the whole mask: 0b1011 has both low bits, 0b1001 lacks the second. A
    // mask of 0 asks for nothing and is met by any value.
    EXPECT_TRUE(HasAllBits(0b1011, 0b0011));
    EXPECT_FALSE(HasAllBits(0b1001, 0b0011));
    EXPECT_TRUE(HasAllBits(5, 0));

    automation::Collection tables;
    // The value comes first, the key second. Keys are compared without regard to case but as a
    // whole, so "ORDERS" is found and "order" is not.
    tables.add(automation::Variant("orders"), "Orders");
    EXPECT_TRUE(CollectionHasKey(tables, "ORDERS"));
    EXPECT_FALSE(CollectionHasKey(tables, "order"));
    EXPECT_EQ(CollectionItemOrEmpty(tables, "orders").toString(), "orders");
    // A missing key gives a Variant holding an empty string instead of raising, so callers can use
    // the result as text without asking for the key first.
    EXPECT_EQ(CollectionItemOrEmpty(tables, "items").toString(), "");
    EXPECT_TRUE(CollectionItemOrEmpty(tables, "items").isString());
}

TEST(SharedProceduresTest, PromptIfEmptyShowsThePromptForABlankBox) {
    ScriptedUserInterface ui;
    QLineEdit name;
    name.setText("   ");
    // Scripted once, for the box of three blanks. The later calls return false and have no message
    // waiting for them.
    ui.expectMessage("Please enter the job name.");
    EXPECT_TRUE(PromptIfEmpty(ui, name, "Please enter the job name."));
    name.setText(" job1 ");
    EXPECT_FALSE(PromptIfEmpty(ui, name, "Please enter the job name."));
    QPlainTextEdit query;
    query.setPlainText("\t");  // only blanks count as empty
    EXPECT_FALSE(PromptIfEmpty(ui, query, "Enter a query."));
}

TEST(SharedProceduresTest, SendKeysToInsertsAtTheCaret) {
    QPlainTextEdit query;
    query.setPlainText("SELECT  FROM t");
    QTextCursor caret = query.textCursor();
    // Position 7 lies between the two blanks after SELECT. textCursor() returns a copy, so the
    // moved caret takes effect only once it is set back on the editor.
    caret.setPosition(7);
    query.setTextCursor(caret);
    SendKeysTo("count(*)", query);
    EXPECT_EQ(query.toPlainText(), "SELECT count(*) FROM t");

    QComboBox filter;
    filter.setEditable(true);
    filter.setEditText("a = ");
    // Setting the edit text leaves the caret at its end, so the insertion lands after "a = ".
    SendKeysTo("(1)", filter);
    EXPECT_EQ(filter.currentText(), "a = (1)");
}

TEST(SharedProceduresTest, AddMenuArrayItemLoadsTheNextElement) {
    QMenu windows;
    auto* first = windows.addAction("MainWindow");
    // The helper finds the elements of a menu array by object name, so the first one must carry
    // index 0. The separator has no such name and does not count, which makes the next index 1.
    first->setObjectName(controlArrayName("WindowArray", 0));
    windows.addSeparator();
    QAction& added = AddMenuArrayItem(windows, "WindowArray", "lab", "lab tag");
    EXPECT_EQ(added.objectName(), "WindowArray(1)");
    EXPECT_EQ(added.text(), "lab");
    EXPECT_EQ(added.data().toString(), "lab tag");
    EXPECT_EQ(AddMenuArrayItem(windows, "WindowArray", "pg", "").objectName(), "WindowArray(2)");
    EXPECT_EQ(windows.actions().back()->objectName(), "WindowArray(2)");
}

class WriteLogAndProgressTest : public tarnwick::testing::ProgramFixture {};

TEST_F(WriteLogAndProgressTest, TheLineReachesTheLogAndTheProgressBox) {
    QPlainTextEdit box;
    // The engine takes its progress target as a Variant holding an object, hence the cast from the
    // text box wrapper to the Object base.
    automation::Variant attached(std::static_pointer_cast<automation::Object>(TextBoxProgress::of(box)));
    engine->AttachProgressTextbox(attached);
    // With no log file open the line goes to the box alone, and it is not written to the log
    // afterwards.
    WriteLogAndProgress(*context, "no log open yet");
    const std::string log = home + "/transfer.log";
    ASSERT_TRUE(engine->OpenLogFile(log));
    WriteLogAndProgress(*context, "second line");
    // Closed before the file is read back, so that the line is sure to be on disk.
    engine->CloseLogFile();
    EXPECT_EQ(box.toPlainText(), "no log open yet\nsecond line");
    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("second line"), std::string::npos);
    EXPECT_EQ(text.str().find("no log open yet"), std::string::npos);

    // The box is detached while it and the engine still exist. The context then loses its engine,
    // and the helper must raise error 91 instead of using a null pointer.
    engine->DetachProgressTextBox();
    context->setEngine(nullptr);
    try {
        WriteLogAndProgress(*context, "x");
        FAIL() << "nothing raised";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), 91);
    }
}

}  // namespace

namespace {

// The batch language's white space: blank, TAB, CR and LF, nothing else.
TEST(SharedProceduresTest, WhiteSpaceOfTheBatchLanguage) {
    EXPECT_EQ(TrimWhitespace("\t  \r\n"), "");
    EXPECT_EQ(TrimWhitespace(" a b "), "a b");
    // Trimming touches the ends only: CR and LF go, but the tab between a and b stays.
    EXPECT_EQ(TrimWhitespace("\r\na\tb\n"), "a\tb");
    for (const char c : {' ', '\t', '\r', '\n'}) EXPECT_TRUE(zelk::isWhitespaceChar(c));
    for (const char c : {'\0', '\v', '\f', 'a', '_'}) EXPECT_FALSE(zelk::isWhitespaceChar(c));
}

TEST(SharedProceduresTest, RemoveAllItemsEmptiesTheCollection) {
    automation::Collection empty;
    RemoveAllItems(empty);
    EXPECT_EQ(empty.count(), 0u);
    automation::Collection status;
    // Three items, so that a removal loop which skips elements as the remaining ones move up would
    // leave something behind.
    status.add(automation::Variant("TRUE"), "job1");
    status.add(automation::Variant("FALSE"), "job2");
    status.add(automation::Variant("TRUE"), "job3");
    RemoveAllItems(status);
    EXPECT_EQ(status.count(), 0u);
    status.add(automation::Variant("TRUE"), "JOB1");  // the keys went too
    EXPECT_TRUE(CollectionHasKey(status, "job1"));
}

class AllAliasNamesTest : public tarnwick::testing::ProgramFixture {};

TEST_F(AllAliasNamesTest, TheRegisteredAliasesInTheirOrder) {
    // Before anything is registered the result is an empty collection and not a null pointer, so
    // count() can be called on it.
    EXPECT_EQ(AllAliasNames(*context, nullptr)->count(), 0u);
    // Registered against alphabetical order on purpose: a sorted result would put alpha first.
    engine->AddDbAlias("Zeta", makeSqliteFile("z.db", {"CREATE TABLE t (a)"}));
    engine->AddDbAlias("alpha", makeSqliteFile("a.db", {"CREATE TABLE t (a)"}));
    const std::shared_ptr<automation::Collection> names = AllAliasNames(*context, nullptr);
    ASSERT_EQ(names->count(), 2u);
    // Items are numbered from 1. The names also serve as keys, which is why "ZETA" is found below.
    EXPECT_EQ(names->item(1).toString(), "Zeta");
    EXPECT_EQ(names->item(2).toString(), "alpha");
    EXPECT_TRUE(CollectionHasKey(*names, "ZETA"));
    // This name must stay out of the list although the test never added or removed it.
    EXPECT_FALSE(CollectionHasKey(*names, "zelk_default_dbalias"));
}

}  // namespace
