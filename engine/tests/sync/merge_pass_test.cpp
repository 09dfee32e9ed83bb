// The classification's walk on its own: rows of two sides in key order, and the class each
// row is given, without an engine or a database.
#include "sync/merge_pass.h"

#include "automation/engine_error.h"
#include "automation/vb_date.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zelk {
namespace {

using automation::Variant;

// One side's rows, given as they would come from the database.
class ListedRows final : public SideRows {
public:
    // Both lists are taken by value and moved in, so the object owns its rows and a test can build
    // it from temporaries.
    ListedRows(std::vector<ado::FieldInfo> fields, std::vector<std::vector<Variant>> rows)
        : fields_(std::move(fields)), rows_(std::move(rows)) {}

    const std::vector<ado::FieldInfo>& fields() const override { return fields_; }
    bool atEnd() const override { return current_ >= rows_.size(); }
    // Uses at() rather than an index, so asking for a row once atEnd() is true throws
    // std::out_of_range and the test fails instead of reading past the list.
    const std::vector<Variant>& values() const override { return rows_.at(current_); }
    void advance() override { ++current_; }

private:
    std::vector<ado::FieldInfo> fields_;
    std::vector<std::vector<Variant>> rows_;
    // Index of the row values() gives. It starts at 0, so a side without rows is at its end from
    // the beginning.
    std::size_t current_ = 0;
};

// Each routed row as "class:first value", and how the walk opened and ended.
class RecordedRows final : public ClassifiedRows {
public:
    // The field lists and the parsed pair are ignored; what counts here is that the opening comes
    // before the routed rows.
    void Open(const std::vector<ado::FieldInfo>&, const std::vector<ado::FieldInfo>&, const ParsedSyncPair&) override {
        events.push_back("open");
    }
    void RouteRow(RowClass rowClass, const SideRows& rows) override {
        // Column 0 is the key "id" in these tests. A null key is recorded as empty text, so its
        // event ends with the colon, as in "source extra:".
        const Variant& first = rows.values().at(0);
        events.push_back(className(rowClass) + ":" + (first.isNull() ? "" : first.toString()));
    }
    void Dump() override { events.push_back("dump"); }
    // The flag is kept in the event text, which lets the tests tell a walk that finished
    // ("release") from one that was stopped ("release clear").
    void Release(bool clear) noexcept override { events.push_back(clear ? "release clear" : "release"); }

    std::vector<std::string> events;

private:
    static std::string className(RowClass rowClass) {
        switch (rowClass) {
        case RowClass::SourceExtra: return "source extra";
        case RowClass::TargetExtra: return "target extra";
        case RowClass::SourceLike: return "source like";
        case RowClass::TargetLike: return "target like";
        case RowClass::SourceUnlike: return "source unlike";
        case RowClass::TargetUnlike: return "target unlike";
        case RowClass::TargetCommon: return "target common";
        }
        // Reached by a value outside the cases above; "?" equals no expected event, so such a row
        // shows up as a failed comparison.
        return "?";
    }
};

// A key column "id" (integer) and a value column "v" (text).
ParsedSyncPair keyAndValuePair() {
    ParsedSyncPair pair;
    // The star marks the key column, leaving v as the value to compare. The aliases s and t come
    // back in the error texts that the tests below look for.
    ParseTableInfo("[s].T(id*, v)", "[t].T(id*, v)", pair);
    return pair;
}

ado::FieldInfo field(const std::string& name, ado::DataType type) {
    ado::FieldInfo info;
    info.name = name;
    info.type = type;
    return info;
}

std::vector<ado::FieldInfo> keyAndValueFields() { return {field("id", ado::adInteger), field("v", ado::adVarWChar)}; }

ListedRows rowsOf(std::vector<std::vector<Variant>> rows) { return ListedRows(keyAndValueFields(), std::move(rows)); }

// The sides are taken by value because the walk advances them: each call needs rows that stand at
// their beginning.
std::vector<std::string> walk(ListedRows source, ListedRows target, bool comparesValues = true) {
    RecordedRows recorded;
    MergePass(recorded, source, target, keyAndValuePair(), comparesValues, kConvertTarget);
    return recorded.events;
}

TEST(MergePass, EachRowGetsTheClassOfItsKeyOnTheOtherSide) {
    const auto events = walk(rowsOf({{1, "a"}, {2, "b"}, {4, "d"}}), rowsOf({{2, "b"}, {3, "c"}, {4, "x"}, {5, "e"}}));
    // Key 1 is below the target's 2, so it is extra. The two 2s pair with equal values, and each
    // pair gives "target common" before its like or unlike events. Target key 3 is passed before
    // the source's 4; the 4s differ in value (d and x). The target's 5 is left when the source has
    // ended, and still gets its class before the dump.
    EXPECT_EQ(events, (std::vector<std::string>{"open", "source extra:1", "target common:2", "source like:2",
                                                "target like:2", "target extra:3", "target common:4", "source unlike:4",
                                                "target unlike:4", "target extra:5", "dump", "release"}));
}

TEST(MergePass, WithoutComparingValuesEveryPairIsLike) {
    // The values d and x differ, so with the comparison on this pair would be unlike; with it off,
    // the pair is still reported as common first.
    const auto events = walk(rowsOf({{4, "d"}}), rowsOf({{4, "x"}}), false);
    EXPECT_EQ(events, (std::vector<std::string>{"open", "target common:4", "source like:4", "target like:4", "dump",
                                                "release"}));
}

TEST(MergePass, KeysHoldingNullNeverMatch) {
    // Both rows are identical, null key included, yet each is extra on its own side: equal nulls
    // do not make a pair.
    const auto events = walk(rowsOf({{Variant::null(), "a"}}), rowsOf({{Variant::null(), "a"}}));
    EXPECT_EQ(events, (std::vector<std::string>{"open", "source extra:", "target extra:", "dump", "release"}));
}

TEST(MergePass, EmptySidesStillOpenAndDump) {
    EXPECT_EQ(walk(rowsOf({}), rowsOf({})), (std::vector<std::string>{"open", "dump", "release"}));
}

// A SQLite target's date-time keys in the forms other programs write, in the order of their
// moments as its read gives them (the texts that are no date-time first): each pairs with the
// source's date of its moment; the text that only begins like a key pairs with nothing.
TEST(MergePass, DateTimeTextsOfMixedFormsPairByTheirMoments) {
    // Turns a text into a date value. The parsed result is dereferenced unchecked, so the text
    // must be one that parseDate accepts.
    const auto stamp = [](const char* text) { return Variant::date(*automation::parseDate(text)); };
    const std::vector<ado::FieldInfo> dates = {field("id", ado::adDBTimeStamp), field("v", ado::adVarWChar)};
    ListedRows source(dates, {{stamp("2024-01-02 05:00:00"), "a"},
                              {stamp("2024-01-02 10:00:00"), "b"},
                              {stamp("2024-01-02 10:00:01"), "c"}});
    // The order is that of the moments, not of the texts: 10:00:00+05:00 is 05:00 and so comes
    // before 10:00:00Z. The notes are chosen to give one like pair (a), one unlike pair (b against
    // x) and another like pair (c).
    ListedRows target(dates, {{Variant("2024-01-02 10:00:01 (old)"), "x"},
                              {Variant("2024-01-02 10:00:00+05:00"), "a"},
                              {Variant("2024-01-02T10:00:00.000Z"), "x"},
                              {Variant("2024-01-02 10:00:01"), "c"}});
    RecordedRows recorded;
    MergePass(recorded, source, target, keyAndValuePair(), true, kConvertTarget);
    // The source's keys are dates, so their expected text is built with the same toString() that
    // the recorder uses; the target's keys are texts and must come through exactly as written.
    EXPECT_EQ(recorded.events,
              (std::vector<std::string>{
                  "open", "target extra:2024-01-02 10:00:01 (old)", "target common:2024-01-02 10:00:00+05:00",
                  "source like:" + stamp("2024-01-02 05:00:00").toString(), "target like:2024-01-02 10:00:00+05:00",
                  "target common:2024-01-02T10:00:00.000Z", "source unlike:" + stamp("2024-01-02 10:00:00").toString(),
                  "target unlike:2024-01-02T10:00:00.000Z", "target common:2024-01-02 10:00:01",
                  "source like:" + stamp("2024-01-02 10:00:01").toString(), "target like:2024-01-02 10:00:01", "dump",
                  "release"}));
}

// A target row of the source row's moment whose text the update by the source's key cannot
// find (a zone of another offset) refuses the run, naming the text, before anything is written;
// the same text as the source's key, or a form the key finds, is updated.
TEST(MergePass, ATargetTextThatTheUpdateCannotFindRefusesTheRunByName) {
    const auto stamp = [](const char* text) { return Variant::date(*automation::parseDate(text)); };
    const std::vector<ado::FieldInfo> dates = {field("id", ado::adDBTimeStamp), field("v", ado::adVarWChar)};
    const auto classify = [&](std::vector<std::vector<Variant>> sourceRows,
                              std::vector<std::vector<Variant>> targetRows) {
        ListedRows source(dates, std::move(sourceRows)), target(dates, std::move(targetRows));
        // This switches on the refusal tested here: in the test above, without this call, the same
        // +05:00 text pairs with the date 05:00 and the walk goes on.
        target.setMomentTexts({true});
        RecordedRows recorded;
        MergePass(recorded, source, target, keyAndValuePair(), true, kConvertTarget);
        return recorded.events;
    };
    try {
        // 10:00 at +05:00 is 05:00, so the two keys are one moment in different texts, and the
        // walk must raise an error.
        classify({{stamp("2024-01-02 05:00:00"), "new"}}, {{Variant("2024-01-02 10:00:00+05:00"), "old"}});
        FAIL() << "nothing raised";
    } catch (const automation::EngineError& error) {
        // The message has to name both keys, both tables and the column, so that the row can be
        // found; any words around this part are free to change.
        EXPECT_NE(error.description().find("The key '2024-01-02 10:00:00+05:00' of [t].T (column id) is the moment of "
                                           "the key '2024-01-02 05:00:00' of [s].T"),
                  std::string::npos)
            << error.description();
    }
    // Event 0 is "open" and event 1 the common row, so event 2 is the source's class: unlike,
    // since "new" differs from "old".
    EXPECT_EQ(classify({{Variant("2024-01-02 10:00:00+05:00"), "new"}}, {{Variant("2024-01-02 10:00:00+05:00"), "old"}})
                  .at(2),
              "source unlike:2024-01-02 10:00:00+05:00");
    EXPECT_EQ(classify({{stamp("2024-01-02 10:00:00"), "new"}}, {{Variant("2024-01-02T10:00:00.000Z"), "old"}}).at(1),
              "target common:2024-01-02T10:00:00.000Z");
}

struct BadOrderCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold
    // letters, digits or underscores alone.
    const char* name;
    std::vector<std::vector<Variant>> sourceRows;
    // A part of the expected error text, not the whole of it.
    const char* message;
};

class MergePassBadOrder : public ::testing::TestWithParam<BadOrderCase> {};

TEST_P(MergePassBadOrder, StopsTheWalkAndReleasesWithClear) {
    RecordedRows recorded;
    ListedRows source = rowsOf(GetParam().sourceRows);
    // The key 9 lies above each source key in the cases, so the walk is still among the source's
    // rows when it meets the bad one.
    ListedRows target = rowsOf({{9, "z"}});
    try {
        MergePass(recorded, source, target, keyAndValuePair(), true, kConvertTarget);
        FAIL() << "nothing raised";
    } catch (const automation::EngineError& error) {
        EXPECT_NE(error.description().find(GetParam().message), std::string::npos) << error.description();
    }
    // Stops the test here if nothing was recorded, because back() on an empty vector is undefined.
    ASSERT_FALSE(recorded.events.empty());
    EXPECT_EQ(recorded.events.back(), "release clear");
    // A stopped walk must not dump: the rows routed before the error are given up through the
    // release with clear.
    EXPECT_EQ(std::count(recorded.events.begin(), recorded.events.end(), "dump"), 0);
}

// The first case goes down from 2 to 1, the second repeats 1 with another value. The lambda names
// each test after its case instead of by its index.
INSTANTIATE_TEST_SUITE_P(Cases, MergePassBadOrder,
                         ::testing::Values(BadOrderCase{"OutOfOrder",
                                                        {{2, "b"}, {1, "a"}},
                                                        "do not come in the order of their keys: (1) follows (2)"},
                                           BadOrderCase{
                                               "KeyTwice", {{1, "a"}, {1, "b"}}, "holds the key (1) more than once"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelk
