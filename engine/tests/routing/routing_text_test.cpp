// The text operations under statement routing: literals set aside and put back, alias
// prefixes and references, tables qualified for a file alias, select lists, probes without
// rows and the split of a distributed DELETE.

#include "routing/blob_result_reader.h"
#include "routing/distributed_blob_update.h"
#include "sql/literal_placeholders.h"
#include "sql/select_lists.h"
#include "sql/sql_distributed_split.h"
#include "sql/table_qualification.h"
#include "sqltext/date_time_ranges.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_alias_prefixes.h"

#include <gtest/gtest.h>

using namespace zelk;

namespace {

// Runs the call and returns the number of the engine error it raises, counted from
// EngineErrorNumber(0), so that the tests can compare with short codes such as 47. A call that
// returns normally gives -1, which matches none of the codes expected below, so a statement
// wrongly accepted fails its test. Exceptions of other types are not caught here and reach the
// test runner.
std::int32_t engineCodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const automation::EngineError& error) {
        return error.number() - EngineErrorNumber(0);
    }
    return -1;
}

TEST(ProtectedLiteralsTest, EachLiteralComesBackInItsOwnPlace) {
    std::string statement;
    // Builds select '1', '2' and so on up to '12'. Twelve literals reach ordinals of two digits,
    // so a restore that confused the first literal with the tenth, eleventh or twelfth would show
    // in the comparisons below.
    for (int i = 1; i <= 12; ++i) statement += (i > 1 ? ", '" : "select '") + std::to_string(i) + "'";
    statement += " from t";
    const std::string original = statement;
    // Protect rewrites the statement in place and hands back what it took out, which is why the
    // original text is copied beforehand.
    const ProtectedLiterals literals = ProtectedLiterals::Protect(statement);
    EXPECT_EQ(literals.size(), 12u);
    EXPECT_EQ(statement.find('\''), std::string::npos);
    // Parts cut out of the statement may hold the placeholders in another order.
    std::string reversed =
        statement.substr(statement.rfind(", ") + 2, statement.find(" from") - statement.rfind(", ") - 2) + " " +
        statement.substr(7, statement.find(',') - 7);
    // The piece holds the last select item and then the first: the 2 skips the comma and blank
    // before the last item, the 7 skips "select ". The same literals then restore the whole
    // statement as well, so a restore must not use them up.
    literals.Restore(reversed);
    EXPECT_EQ(reversed, "'12' '1'");
    literals.Restore(statement);
    EXPECT_EQ(statement, original);
}

TEST(ProtectedLiteralsTest, QuotesCommentsAndWhatStaysOutside) {
    struct Case {
        std::string statement, restored;
    };
    // Names in double quotes or backquotes are set aside just as literals are, and a doubled quote
    // inside them does not end them. A line comment comes back as a block comment, and a closing
    // mark within its text is split by a blank, since it would otherwise end the block early and
    // turn the rest of the comment into SQL.
    const std::vector<Case> cases = {
        {"select 'it''s', \"Mixed [x].y\" from t", "select 'it''s', \"Mixed [x].y\" from t"},
        {"select a -- don't: [x].y\nfrom t", "select a /*  don't: [x].y */\nfrom t"},
        {"select a /* a: b */ from t --! hint */ end", "select a /* a: b */ from t /* ! hint * / end */"},
        {"select a::int from t", "select a::int from t"},
        {"select `a\"b`, `it's`, `x``y` from `Order Details`", "select `a\"b`, `it's`, `x``y` from `Order Details`"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.statement;
        const ProtectedLiterals literals = ProtectedLiterals::Protect(text);
        // Between Protect and Restore no quote, dash or slash may be left, so code that searches
        // the text in that state cannot stumble over a comment or a quoted name.
        EXPECT_EQ(text.find_first_of("'\"`-/"), std::string::npos) << c.statement;
        literals.Restore(text);
        EXPECT_EQ(text, c.restored);
    }
    // An opening quote without its partner is refused with code 47 for each of the three kinds,
    // rather than taking the rest of the statement as a literal.
    for (std::string open : {"select 'a from t", "select `a from t", "select \"a from t"}) {
        EXPECT_EQ(engineCodeOf([&] { ProtectedLiterals::Protect(open); }), 47) << open;
    }
}

TEST(AliasPrefixTest, OnlyALeadingAliasNameBeforeTheFirstColonIsAPrefix) {
    struct Case {
        std::string statement, prefix, stripped;
    };
    // The prefix is judged by shape alone: a single name of letters, digits, dots or underscores
    // before the first colon, with blanks around it ignored and its case lowered. In "select
    // a::int" the text before the colon is two words, so the cast stays intact. For the same
    // reason "begin :x" does count as a prefix, and an empty name before the colon does not.
    const std::vector<Case> cases = {
        {"pg: select 1", "pg", "select 1"},
        {"  PG_2 :\r\n select 1 ", "pg_2", "select 1"},
        {"lab.v2:select a::int from t", "lab.v2", "select a::int from t"},
        {"select a::int from t", "", "select a::int from t"},
        {"\x01"
         "1\x02\nselect a: b",
         "",
         "\x01"
         "1\x02\nselect a: b"},
        {"begin :x := 1; end;", "begin", "x := 1; end;"},
        {": select 1", "", ": select 1"},
        {"select 1", "", "select 1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AliasPrefixOf(c.statement), c.prefix) << c.statement;
        EXPECT_EQ(StripAliasPrefix(c.statement), c.stripped) << c.statement;
    }
}

TEST(AliasReferencesTest, OnlyBracketsFollowedByADotAreAliasesAndOnlyTheyAreNormalised) {
    // The call both returns the aliases and rewrites the statement. Blanks are dropped and letters
    // lowered, so [A B] and [a b] become the one entry ab, listed where it first appears. [Order
    // Details] shows the rule at its edge: followed by a dot it is taken as an alias and
    // normalised, at the end of the list it has no dot and keeps its spelling. The bracket inside
    // the literal is left alone.
    std::string statement = "select [A B].t.c, [Order Details].x, '[q].r' from [a b].x, [Lite]. y, [Order Details]";
    EXPECT_EQ(CollectAliasReferences(statement), (std::vector<std::string>{"ab", "orderdetails", "lite"}));
    EXPECT_EQ(statement, "select [ab].t.c, [orderdetails].x, '[q].r' from [ab].x, [lite]. y, [Order Details]");
    std::string unclosed = "select * from [pg.t";
    EXPECT_EQ(engineCodeOf([&] { CollectAliasReferences(unclosed); }), 53);

    // The bracket goes together with its dot, and the whole name must match: [pgx] stays although
    // it begins with pg, and so does the reference inside the literal.
    std::string removed = "select [pg].t.a, '[pg].t' from [pg].t, [pgx].u";
    RemoveAliasReferences(removed, "pg");
    EXPECT_EQ(removed, "select t.a, '[pg].t' from t, [pgx].u");
}

TEST(TableQualificationTest, TheTablesOfEachVerbGetTheAlias) {
    struct Case {
        std::string statement, qualified;
    };
    // Only table positions get the alias; column references such as a.x and the names after order
    // by or group by stay as they are. A derived table in parentheses gets none, and an insert
    // without columns or rows comes back unchanged. The expected texts also fix the spacing: a
    // line break before group by becomes a blank, and the blank before a column list disappears.
    const std::vector<Case> cases = {
        {"select * from a, b where x = 1", "select * from [t].a, [t].b where x = 1"},
        {"select * from a, b order by a, b", "select * from [t].a, [t].b order by a, b"},
        {"select a.x from a join b on a.k = b.k\ngroup by a.x",
         "select a.x from [t].a join [t].b on a.k = b.k group by a.x"},
        {"select * into n from a", "select * into [t].n from [t].a"},
        {"select * from (select 1) s", "select * from (select 1) s"},
        {"insert into a (x, y) values (1, 2)", "insert into [t].a(x, y) values (1, 2)"},
        {"insert into a select * from b where c = 1", "insert into [t].a select * from [t].b where c = 1"},
        {"insert into a", "insert into a"},
        {"update a set x = 1", "update [t].a set x = 1"},
        {"delete from a where x = 1", "delete from [t].a where x = 1"},
        {"create table a (x int)", "create table [t].a(x int)"},
        {"drop table a", "drop table [t].a"},
    };
    for (const Case& c : cases) {
        std::string statement = c.statement;
        AddAliasToTables(statement, "t");
        EXPECT_EQ(statement, c.qualified);
    }
    // A verb outside the handled ones is refused with code 43 instead of passing through without
    // its alias.
    std::string alter = "alter table a add b int";
    EXPECT_EQ(engineCodeOf([&] { AddAliasToTables(alter, "t"); }), 43);
}

TEST(SelectListTest, ItemsNamesAndProbes) {
    // Commas split the list only outside parentheses and quotes, so coalesce(b, ',') stays one
    // item, and each item is trimmed.
    EXPECT_EQ(SplitSelectItems(" a, coalesce(b, ','), 'x, y' z , (c) "),
              (std::vector<std::string>{"a", "coalesce(b, ',')", "'x, y' z", "(c)"}));
    // A last word counts as a column name only if what stands before it is complete by itself: x
    // goes from "t.a x", but b stays in "a + b", and the closing words end and null belong to
    // their expressions.
    const std::vector<std::pair<std::string, std::string>> items = {
        {"a AS x", "a"},
        {"t.a x", "t.a"},
        {"a + b", "a + b"},
        {"count(*) n", "count(*)"},
        {"a + b as s", "a + b"},
        {"a \"Nice Name\"", "a"},
        {"case when a then 1 else 2 end", "case when a then 1 else 2 end"},
        {"a is null", "a is null"},
        {"x", "x"},
    };
    for (const auto& [item, bare] : items) EXPECT_EQ(BareSelectItem(item), bare) << item;

    // The list ends at the first from outside parentheses and quotes. Neither the from of the
    // inner select nor the literal 'from' may end it, otherwise the item named m would be cut in
    // half.
    std::string query = "select a as x, coalesce(b, ', ') y, (select max(c) from u) m from t where 'from' = d";
    BareSelectList(query);
    EXPECT_EQ(query, "SELECT a, coalesce(b, ', '), (select max(c) from u) from t where 'from' = d");

    // A probe keeps the columns of a query but returns no rows, because 1=2 is false for each row.
    // A plain select has its condition replaced or added. With an outer order by or group by the
    // query is wrapped whole, since a condition cannot simply be appended after those clauses.
    // Clauses within parentheses do not count, an alias prefix stays in front of the wrapper, and
    // a closing semicolon is dropped because it would end the inner query.
    const std::vector<std::pair<std::string, std::string>> probes = {
        {"select a from t", "select a from t where 1=2"},
        {"select a from t where b = 'where x' and c = 1", "select a from t where 1=2"},
        {"select a from t order by a", "select * from (select a from t order by a) probe where 1=2"},
        {"select * from (select a from t where b = 1) s", "select * from (select a from t where b = 1) s where 1=2"},
        {"select a from (select a from t where b = 1 order by a) s where a > 0",
         "select a from (select a from t where b = 1 order by a) s where 1=2"},
        {"select a, count(*) from t where b > 1 group by a",
         "select * from (select a, count(*) from t where b > 1 group by a) probe where 1=2"},
        {"PG: select a from t order by a;", "pg: select * from (select a from t order by a) probe where 1=2"},
        {"pg: select a::int from t where b = 1", "pg: select a::int from t where 1=2"},
    };
    for (const auto& [statement, probe] : probes) EXPECT_EQ(EmptyResultQuery(statement), probe);
}

TEST(DistributedDeleteTest, KeysFollowTheCorrelationNameAfterExists) {
    // The keys are the columns compared through the target's correlation name, on either side of
    // the equals sign and in any case: y.K = x.K gives K and X.n = y.n gives n. The select fetches
    // those key values across the aliases, and the delete then runs on the target alone, without
    // alias or correlation name, with one parameter per key in the same order.
    std::string select, remove;
    SplitDistributedDelete("delete from [m].t as x where exists (select 1 from [p].s y where y.K = x.K and X.n = y.n)",
                           select, remove);
    EXPECT_EQ(select, "select K, n from [m].t as x where exists (select 1 from [p].s y where y.K = x.K and X.n = y.n)");
    EXPECT_EQ(remove, "delete from t where K=? and n=?");
    EXPECT_EQ(DistributedDeleteTarget("delete from [m].t x where exists (select 1)"), "[m].t x");
    // Without a correlation name the table's own name marks the keys, so t.k = s.k compared from
    // either side yields k.
    SplitDistributedDelete("delete from [m].t where exists (select 1 from [p].s where s.k = t.k)", select, remove);
    EXPECT_EQ(remove, "delete from t where k=?");
    // Each of these lacks something the split needs: a bracketed target, a from, a condition
    // inside exists, a comparison with the target's keys, or a where of the statement's own. The
    // where inside the joined subquery does not count as one.
    for (const char* bad : {"delete from t where exists (select 1)", "delete [m].t", "delete from [m].t where k = 1",
                            "delete from [m].t x where exists (select 1)", "delete from [m].t, [p].s",
                            "delete from [m].t x join (select k from [p].s where k > 1) y on x.k = y.k"}) {
        EXPECT_EQ(engineCodeOf([&] { SplitDistributedDelete(bad, select, remove); }), 53) << bad;
    }
}

TEST(KeyedUpdatePlanTest, KeyPairsSourceRowsAndTargetUpdate) {
    struct Case {
        std::string statement, keyPairs, sourceRow, targetUpdate;
    };
    // This query reads the key columns of both tables for the matching rows. It is shared by the
    // first two cases because an update with its own FROM and one without must lead to the same
    // plan.
    const std::string pairs = "select o.id, n.id from [a].ORDERS o, [b].NEWORD n WHERE o.id = n.id";
    // In the third case n.kind is compared with a literal, so it joins the source's keys but not
    // the target's: the source row is found by id and kind, the target row by id. The constant 5
    // is selected along with the source columns, so the update can take each new value as a
    // parameter.
    const std::vector<Case> cases = {
        {"UPDATE [a].ORDERS o, [b].NEWORD n SET o.qty = n.qty WHERE o.id = n.id", pairs,
         "select n.qty from [b].NEWORD n where id=?", "update [a].ORDERS set qty=? where id=?"},
        {"UPDATE [a].ORDERS o SET o.qty = n.qty FROM [a].ORDERS o, [b].NEWORD n WHERE o.id = n.id", pairs,
         "select n.qty from [b].NEWORD n where id=?", "update [a].ORDERS set qty=? where id=?"},
        // The source written first, the target found by its correlation name, in any case.
        {"update [B].NEWORD N, [A].ORDERS O set O.qty = N.qty, O.note = 5 where O.id = N.id and N.kind = 'A,B.C'",
         "select O.id, n.id, n.kind from [b].NEWORD N, [a].ORDERS O where O.id = N.id and N.kind = 'A,B.C'",
         "select N.qty, 5 from [b].NEWORD N where id=? and kind=?", "update [a].ORDERS set qty=?, note=? where id=?"},
        // A FROM inside the condition is no table list.
        {"update [a].t o, [b].u n set o.v = n.v where o.k = n.k and exists (select 1 from [b].w where w.k = n.k)",
         "select o.k, n.k from [a].t o, [b].u n where o.k = n.k and exists (select 1 from [b].w where w.k = n.k)",
         "select n.v from [b].u n where k=?", "update [a].t set v=? where k=?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const KeyedUpdatePlan plan = PlanKeyedUpdate(c.statement);
        EXPECT_EQ(plan.keyPairQuery, c.keyPairs);
        EXPECT_EQ(plan.sourceRowQuery, c.sourceRow);
        EXPECT_EQ(plan.targetUpdate, c.targetUpdate);
        EXPECT_EQ(plan.targetAlias, "a");
        EXPECT_EQ(plan.sourceAlias, "b");
    }
}

// A target key that the target compares as texts is compared with the source's column, written
// bare, quoted or bracketed and on either side, by the range of the texts of its moment.
TEST(KeyedUpdatePlanTest, RangedKeysTakeTheRangeOfTheSourceColumnsMomentHoweverItIsWritten) {
    struct Case {
        std::string condition, target, source;
    };
    // The first member is the comparison as written, the other two are its sides sorted into
    // target and source, with quotes and brackets kept.
    const std::vector<Case> cases = {
        {"o.at = n.at", "o.at", "n.at"},
        {R"(o.at = n."at")", "o.at", R"(n."at")"},
        {R"(o.AT=N."a""t")", "o.AT", R"(N."a""t")"},
        {"o.at = n.[at]", "o.at", "n.[at]"},
        {"o.at = n.`at`", "o.at", "n.`at`"},
        {"n.[made at] = o.at", "o.at", "n.[made at]"},
        // the target's key bracketed or quoted
        {"o.[at] = n.at", "o.[at]", "n.at"},
        {R"(o."at" = n.at)", R"(o."at")", "n.at"},
        {"n.at = o.`at`", "o.`at`", "n.at"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        // Dropping the two characters "o." leaves the key as it is written in the condition, for
        // instance [at] with its brackets, and this spelling is what the plan is told to compare
        // by range.
        const std::string key = c.target.substr(2);
        const KeyedUpdatePlan plan =
            PlanKeyedUpdate("update [a].t o, [b].u n set o.v = n.v where " + c.condition + " and o.k = n.k", {key});
        const std::string where = plan.keyPairQuery.substr(plan.keyPairQuery.find(" where ") + 7);
        // The range is built from target and source in that order even when the condition names
        // the source first. The key k was not passed as a ranged one, so its comparison stays a
        // plain equality.
        EXPECT_EQ(where, sqltext::joinedDateTimeRange(c.target, c.source) + " and o.k = n.k");
        EXPECT_EQ(plan.targetKeys, (std::vector<std::string>{key, "k"}));
        EXPECT_EQ(plan.targetUpdate, "update [a].t set v=? where " + key + "=? and k=?");
    }
}

TEST(KeyedUpdatePlanTest, RefusedStatements) {
    struct Case {
        std::string statement;
        std::int32_t code;
        std::string text;
    };
    // An empty text means that only the code is compared. Code 46 covers the statements in which
    // no column of one table is compared with a column of the other: no where at all, a single
    // table, or a comparison with a constant. In the last case the doubled quote does not close
    // the literal, so it runs on to the end.
    const std::vector<Case> cases = {
        {"update [a].t o, [b].u n set o.qty = x.qty where o.id = n.id", 43, "Not currently supported"},
        {"update [a].t o, [b].u n set o.qty = n.qty, n.v = 1 where o.id = n.id", 43, "only one table can be updated"},
        {"update [a].t o, [b].u n, [c].w z set o.qty = n.qty where o.id = n.id", 57, ""},
        {"update [a].t o, [b].u n set qty = n.qty where o.id = n.id", 48, ""},
        {"update [a].t o, [b].u n set o.qty where o.id = n.id", 50, ""},
        {"update [a].t o, [b].u n set o.qty = n.qty", 46, ""},
        {"update [a].t o set o.qty = 1 where o.id = 2", 46, ""},
        {"update [a].t o, [b].u n set o.qty = n.qty where o.id = 3", 46, ""},
        {"update [a].t o, [b].u n set o.qty = 'it''s where o.id = n.id", 47, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        try {
            PlanKeyedUpdate(c.statement);
            // The expectations stand in the catch block, so without this line an accepted
            // statement would pass unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const automation::EngineError& error) {
            EXPECT_EQ(error.number(), EngineErrorNumber(c.code)) << error.description();
            if (!c.text.empty()) {
                EXPECT_EQ(error.description(), c.text);
            }
        }
    }
    // A constant as new value is accepted as long as the tables are joined by a key, and it is
    // still read through the source row.
    EXPECT_EQ(PlanKeyedUpdate("update [a].t o, [b].u n set o.qty = 5 where o.id = n.id").sourceRowQuery,
              "select 5 from [b].u n where id=?");
}

TEST(LineBreakTest, LoneBreaksBecomeCrLfUnlessTheTextHoldsOne) {
    // A single CR LF anywhere leaves the whole text untouched, even the lone break after it.
    // Otherwise each lone CR or LF becomes a pair, and LF followed by CR counts as two breaks, not
    // one.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a\nb", "a\r\nb"}, {"a\rb\n", "a\r\nb\r\n"}, {"a\r\nb\nc", "a\r\nb\nc"}, {"", ""}, {"\n\r", "\r\n\r\n"}};
    for (const auto& [text, expected] : cases) {
        std::string normalised = text;
        NormaliseLineBreaks(normalised);
        EXPECT_EQ(normalised, expected);
    }
}

}  // namespace
