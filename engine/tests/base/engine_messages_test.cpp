/*
 * Tests the engine's numbered messages and the errors raised from them. The texts come from a
 * fixture, and the filling of "$$" places is compared with a second, simpler filler written here.
 * raised() runs an action and hands back the EngineError it threw, so a test can look at number,
 * source and description together. Further tests pin literal numbers, errors made from free text,
 * re-raising inside a catch block, and the type table that starting the library builds.
 */
#include "base/engine_library.h"
#include "zelk/engine_errors.h"

#include "raised_error.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

using namespace zelk;
using automation::EngineError;

namespace {

// The message table as the system's texts give it, word for word.
std::map<int, std::string> expectedMessages() {
    std::ifstream file(ENGINE_TEST_FIXTURES "/engine_messages.tsv");
    std::map<int, std::string> table;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line.front() == '#') continue;
        std::size_t tab = line.find('\t');
        table[std::stoi(line.substr(0, tab))] = line.substr(tab + 1);
    }
    return table;
}

// The text with its n first "$$" (of the original text) replaced by args.
std::string filledByPieces(const std::string& text, const std::vector<std::string>& args) {
    std::string result;
    std::size_t from = 0, used = 0;
    // The search goes on in the original text behind the last marker, so a "$$" that an argument
    // brings in is copied and not filled: "$$ in $$" with {"x$$"} gives "x$$ in $$".
    for (std::size_t at = text.find("$$"); at != std::string::npos; at = text.find("$$", from)) {
        result += text.substr(from, at - from);
        result += used < args.size() ? args[used++] : "$$";
        from = at + 2;
    }
    return result + text.substr(from);
}

EngineError raised(const std::function<void()>& action) {
    try {
        action();
    } catch (const EngineError& error) {
        return error;
    }
    // ASSERT macros need a void function, so the failure is recorded without stopping and a
    // placeholder error is returned; the caller's own expectations then fail too.
    ADD_FAILURE() << "nothing was raised";
    return EngineError(0, "", "");
}

}  // namespace

TEST(EngineMessagesTest, TableHoldsEveryCodeWordForWord) {
    const auto expected = expectedMessages();
    ASSERT_EQ(expected.size(), 66u);
    // Codes without a line in the fixture must give an empty text. 54 is such a gap: 0 to 66 are
    // 67 codes, and 66 have a text.
    for (int code = 0; code <= kLastEngineMessageCode; ++code) {
        auto it = expected.find(code);
        EXPECT_EQ(EngineMessageText(code), it == expected.end() ? "" : it->second) << "code " << code;
    }
    EXPECT_FALSE(expected.contains(54));
}

TEST(EngineMessagesTest, RaiseFillsZeroToFourArgumentsForEveryCode) {
    const std::vector<std::string> args = {"A1", "B2", "C3", "D4"};
    for (const auto& [code, text] : expectedMessages()) {
        for (std::size_t n = 0; n <= args.size(); ++n) {
            std::vector<std::string> given(args.begin(), args.begin() + static_cast<long>(n));
            // Unused arguments are passed as empty strings, which count as not given: n = 2 calls
            // with "A1", "B2", "", "", and later markers must stay "$$".
            given.resize(4);
            EngineError error = raised([&] { RaiseEngineError(code, given[0], given[1], given[2], given[3]); });
            EXPECT_EQ(error.description(), filledByPieces(text, {args.begin(), args.begin() + static_cast<long>(n)}))
                << "code " << code << " with " << n << " arguments";
            // The number is 0x80040100 plus the code, compared unsigned because the signed value
            // is negative.
            EXPECT_EQ(static_cast<std::uint32_t>(error.number()), 0x80040100u + static_cast<std::uint32_t>(code));
            EXPECT_EQ(error.source(), "Quillmoor");
        }
    }
}

TEST(EngineMessagesTest, FillingCases) {
    struct Case {
        int code;
        std::vector<std::string> args;
        std::string description;
    };
    // Empty arguments are skipped without using up a marker, so {"", "A", "B"} fills as {"A",
    // "B"}. Each given argument goes into the first "$$" of the text as filled so far, so "x$$"
    // followed by "B" gives "xB" and leaves the second marker; filledByPieces differs in this, but
    // its arguments above hold no "$$".
    const std::vector<Case> cases = {
        {26, {"db1"}, "No database connection opened for db1"},
        {30, {"", "A", "B"}, "Column count do not match in A and B"},
        {30, {"A"}, "Column count do not match in A and $$"},
        {43, {}, "$$"},
        {65, {"", "", "", ""}, "$$"},
        {30, {"x$$", "B"}, "Column count do not match in xB and $$"},
        {40, {"x", "Alias List"}, "Cannot remove a non-existing element x from Alias List"},
        {40, {"", "Alias List"}, "Cannot remove a non-existing element Alias List from $$"},
        {46, {"a", "b"}, "Invalid distributed query"},
        {26, {"a$$b", "c"}, "No database connection opened for acb"},
        {35, {"/home/u/tarnwick"}, "Cannot find /home/u/tarnwick\\Zelk.mdb."},
        {19, {"d\xC3\xA9j\xC3\xA0 vu"}, "Cannot connect to d\xC3\xA9j\xC3\xA0 vu"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> a = c.args;
        a.resize(4);
        EXPECT_EQ(FormatEngineMessage(c.code, a[0], a[1], a[2], a[3]), c.description) << "code " << c.code;
    }
}

TEST(EngineMessagesTest, NumbersOfFirstAndLastCode) {
    EXPECT_EQ(raisedErrorNumber([] { RaiseEngineError(0); }), -2147221248);
    EXPECT_EQ(raisedErrorNumber([] { RaiseEngineError(66); }), -2147221182);
    EXPECT_EQ(static_cast<std::uint32_t>(raisedErrorNumber([] { RaiseEngineError(26, "x"); })), 0x8004011Au);
    EXPECT_EQ(raisedErrorNumber([] { FormatEngineMessage(67); }), automation::vb_error::kSubscriptOutOfRange);
}

TEST(EngineMessagesTest, TextErrorAndCodeError) {
    // 0x2B is 43, the code whose whole message is "$$", so the free text becomes the complete
    // description.
    EngineError text = raised([] { RaiseTextError("only one table can be updated"); });
    EXPECT_EQ(static_cast<std::uint32_t>(text.number()), 0x8004012Bu);
    EXPECT_EQ(text.source(), "Quillmoor");
    EXPECT_EQ(text.description(), "only one table can be updated");

    EngineError code = raised([] { RaiseCodeError("Quote is not closed", 0); });
    EXPECT_EQ(static_cast<std::uint32_t>(code.number()), 0x80040100u);
    EXPECT_EQ(code.source(), "Zelk");
    EXPECT_EQ(code.description(), "Quote is not closed");
}

TEST(EngineMessagesTest, ReRaiseKeepsNumberAndSource) {
    // ReRaiseError gets only a description, so it has to run inside the catch block: number and
    // source come from the exception being handled. An empty description keeps the old one.
    auto cleanUpAndReRaise = [](std::string_view description) {
        try {
            RaiseEngineError(44, "sales");
        } catch (...) {
            ReRaiseError(description);
        }
    };
    EngineError unchanged = raised([&] { cleanUpAndReRaise(""); });
    EXPECT_EQ(unchanged.number(), EngineErrorNumber(44));
    EXPECT_EQ(unchanged.source(), "Quillmoor");
    EXPECT_EQ(unchanged.description(), "Alias sales is not defined yet");

    EngineError described =
        raised([&] { cleanUpAndReRaise("Failed to create table: Alias sales is not defined yet"); });
    EXPECT_EQ(described.number(), EngineErrorNumber(44));
    EXPECT_EQ(described.source(), "Quillmoor");
    EXPECT_EQ(described.description(), "Failed to create table: Alias sales is not defined yet");

    // An error of another source (a driver's, say) travels through unchanged as well.
    EngineError foreign = raised([] {
        try {
            throw EngineError(-2147217865, "Microsoft OLE DB Provider for ODBC Drivers", "no such table: t");
        } catch (...) {
            ReRaiseError("");
        }
    });
    EXPECT_EQ(foreign.number(), -2147217865);
    EXPECT_EQ(foreign.source(), "Microsoft OLE DB Provider for ODBC Drivers");
}

TEST(EngineLibraryTest, StartBuildsQuoteMarkerAndTypeTable) {
    // The second start must not add to the table: its row count stays 28.
    StartEngineLibrary();
    StartEngineLibrary();
    EXPECT_EQ(QuoteMarker(), std::string(1, '\x01'));
    EXPECT_EQ(adoTypeTable().rows().size(), 28u);
    EXPECT_EQ(GetTypeGroup(131), "NX");
    EXPECT_EQ(GetTypeGroup(134), "T");
    EXPECT_EQ(GetTypeGroup(72), "O");
    EXPECT_EQ(raisedErrorNumber([] { GetTypeGroup(8); }), 3021);
}
