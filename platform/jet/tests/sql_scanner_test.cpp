/*
 * Holds the Jet scanner against the sqltext toolkit over shared lists of names and statements.
 * Both must quote a name alike, names quoted in three styles must read back unchanged, and both
 * must find a word at the same position.
 */
#include "sql_scanner.h"

#include "jet/error.h"
#include "sqltext/identifiers.h"
#include "sqltext_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JetSqlScanner, NamesAreQuotedAndReadBackAsTheToolkitDoes) {
    for (const std::string_view name : sqltext::cases::kNames) {
        EXPECT_EQ(jet::sql::quoteIdentifier(name), sqltext::quoteName(name)) << name;
        for (const std::string_view quote : {"\"", "`", "["})
            EXPECT_EQ(jet::sql::unquoteName(sqltext::quoteName(name, quote)), name) << name << " " << quote;
    }
}

TEST(JetSqlScanner, WordsStandWhereTheToolkitFindsThem) {
    for (const auto& c : sqltext::cases::kStatements) {
        SCOPED_TRACE(std::string(c.statement));
        const std::size_t expected = sqltext::findWord(c.statement, c.word);
        std::vector<jet::sql::Token> tokens;
        try {
            tokens = jet::sql::tokenize(c.statement);
        } catch (const jet::Error&) {
            // A statement the tokenizer refuses counts as agreement only if the toolkit finds no
            // word in it either.
            EXPECT_EQ(expected, std::string_view::npos);
            continue;
        }
        std::size_t found = std::string_view::npos;
        // Only the first match is kept, as findWord returns a single position.
        for (const auto& token : tokens)
            if (found == std::string_view::npos && jet::sql::isWord(c.statement, token, c.word)) found = token.begin;
        EXPECT_EQ(found, expected);
    }
}

}  // namespace
