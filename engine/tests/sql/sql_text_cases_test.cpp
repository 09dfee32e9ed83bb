// The engine's name and keyword functions answer the shared cases as the SQL text toolkit does.
#include "sql/qualified_names.h"
#include "zelk/sql_keyword_search.h"

#include "sqltext/scanner.h"
#include "sqltext_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EngineSqlTextCases, QuotedNamesSplitBackToTheName) {
    for (const std::string_view name : sqltext::cases::kNames) {
        for (const std::string_view quote : {"\"", "`", "["}) {
            // The "s." in front makes the quoted name the second part; a dot inside the name that
            // split it would give more than two.
            const auto parts = zelk::SplitQualifiedName("s." + sqltext::quoteName(name, quote));
            // This must stop the test on failure, since parts[1] is read next.
            ASSERT_EQ(parts.size(), 2u) << name;
            EXPECT_EQ(parts[1].name, name) << quote;
        }
        EXPECT_EQ(zelk::DesktopIdentifier(name), sqltext::desktopIdentifier(name));
    }
}

TEST(EngineSqlTextCases, KeywordsStandWhereTheToolkitFindsThem) {
    for (const auto& c : sqltext::cases::kStatements) {
        const std::size_t word = sqltext::findWord(c.statement, c.word);
        // The toolkit counts from 0 and answers npos for no match, the engine counts from 1 and
        // answers 0.
        const std::size_t expected = word == std::string_view::npos ? 0 : word + 1;
        EXPECT_EQ(zelk::FindSqlKeywordAnyLength(1, c.statement, c.word), expected) << c.statement;
    }
}

}  // namespace
