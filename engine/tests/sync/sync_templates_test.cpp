// Statement templates expanded for parsed pairs: the placeholder vocabulary as a table of
// cases, one pass over the template's own placeholders (braces in filters and names stay as
// they are), and the column-list builders.

#include "sync/sync_templates.h"
#include "sync/sync_statements.h"
#include "zelk/engine_errors.h"

#include <gtest/gtest.h>

namespace {

using zelk::ExpandTemplate;
using zelk::ParsedSyncPair;

// Source [a].T(*k1, *k2, x, y), target [b].U(*K1, *code, a, b).
ParsedSyncPair samplePair() {
    // Columns pair up by position: k1 with K1, k2 with code, x with a, y with b. A star marks a
    // key. The names differ between the sides, so an expansion that read the wrong side's list
    // shows in the text.
    ParsedSyncPair pair;
    zelk::ParseTableInfo("[a].T(*k1, *k2, x, y)", "[b].U(*K1, *code, a, b)", pair);
    // The filters carry the aliases s and t themselves. Expansion adds only brackets and joining
    // words around them, so a statement has to give its tables those same aliases.
    pair.sourceFilter = "s.x > 1";
    pair.targetFilter = "t.a = 'k'";
    return pair;
}

TEST(SyncTemplates, EveryPlaceholder) {
    const ParsedSyncPair pair = samplePair();
    // A trailing comma or ampersand inside a placeholder chooses the separator, ", " or " AND ";
    // the key comparisons with two sides join with AND without one. In "{t.TKEY AS SKEY}" K1 and
    // k1 differ only in case and get no AS, while code becomes "t.code AS k2". Names are matched
    // exactly: a lower-case "{source}", the extra space in "{SALL }" and an unknown
    // "{SUCCESS_UNLIKE2}" all expand to nothing, without an error.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{t.TNOKEY=s.SNOKEY,}", "t.a = s.x, t.b = s.y"},
        {"{TNOKEY=?,}", "a = ?, b = ?"},
        {"{TKEY=?&}", "K1 = ? AND code = ?"},
        {"{SKEY=?&}", "k1 = ? AND k2 = ?"},
        {"{t.TKEY=s.SKEY}", "t.K1=s.k1 AND t.code=s.k2"},
        {"{s.TKEY=t.TKEY}", "s.K1=t.K1 AND s.code=t.code"},
        {"{t.SKEY=s.SKEY}", "t.k1=s.k1 AND t.k2=s.k2"},
        {"{SKEY=TKEY}", "k1=K1 AND k2=code"},
        {"{SOURCE}", "[a].T"},
        {"{TARGET}", "[b].U"},
        {"{SOURCE2}", "T"},
        {"{TARGET2}", "U"},
        {"{SALL}", "k1, k2, x, y"},
        {"{s.SALL}", "s.k1, s.k2, s.x, s.y"},
        {"{TALL}", "K1, code, a, b"},
        {"{t.TALL}", "t.K1, t.code, t.a, t.b"},
        {"{SKEY}", "k1, k2"},
        {"{s.SKEY}", "s.k1, s.k2"},
        {"{TKEY}", "K1, code"},
        {"{t.TKEY}", "t.K1, t.code"},
        {"{SNOKEY}", "x, y"},
        {"{s.SNOKEY}", "s.x, s.y"},
        {"{t.TNOKEY}", "t.a, t.b"},
        {"{SKEY1}", "k1"},
        {"{s.SKEY1}", "s.k1"},
        {"{c.SKEY1}", "c.k1"},
        {"{TKEY1}", "K1"},
        {"{t.TKEY1}", "t.K1"},
        {"{t.TKEY AS SKEY}", "t.K1, t.code AS k2"},
        {"{?TALL}", "?, ?, ?, ?"},
        {"{WHERE S_FILTER}", " WHERE (s.x > 1) "},
        {"{WHERE T_FILTER}", " WHERE (t.a = 'k') "},
        {"{S_FILTER&}", "(s.x > 1) AND "},
        {"{T_FILTER&}", "(t.a = 'k') AND "},
        {"{WHERE S_FILTER&T_FILTER}", " WHERE ((s.x > 1) AND (t.a = 'k')) "},
        {"{WHERE T_FILTER&S_FILTER}", " WHERE ((t.a = 'k') AND (s.x > 1)) "},
        {"{T_FILTER&S_FILTER&}", " ((t.a = 'k') AND (s.x > 1)) AND "},
        {"{SUCCESS_UNLIKE}", "[zelk_default_dbalias].SUCCESS_UNLIKE"},
        {"{SUCCESS_SEXTRA}", "[zelk_default_dbalias].SUCCESS_SEXTRA"},
        {"{SourceLikeKey}", "[zelk_default_dbalias].SourceLikeKey"},
        {"{SourceLikeKey2}", "SourceLikeKey"},
        {"{KEY_REGION}", "[zelk_default_dbalias].KEY_REGION"},
        {"{KEY_REGION2}", "KEY_REGION"},
        {"{TargetCommonKey2}", "TargetCommonKey"},
        {"{SUCCESS_UNLIKE2}", ""},
        {"{source}", ""},
        {"{SALL }", ""},
        {"{}", ""},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, and the streamed placeholder tells which
    // case failed.
    for (const auto& [placeholder, expansion] : cases)
        EXPECT_EQ(ExpandTemplate(placeholder, pair), expansion) << placeholder;
}

TEST(SyncTemplates, TemplatesOfTheOperations) {
    ParsedSyncPair pair;
    zelk::ParseTableInfo("[a].T(*id, name)", "[b].U(*ID, label)", pair);
    pair.sourceFilter = "s.name > 'k'";
    // The double space before (1=2) is expected: "{S_FILTER&}" ends in "AND " and the template has
    // a space of its own. The condition (1=2) is false for every row, so the query yields columns
    // but no rows.
    EXPECT_EQ(ExpandTemplate("SELECT {s.SALL} FROM {SOURCE} s WHERE {S_FILTER&} (1=2)", pair),
              "SELECT s.id, s.name FROM [a].T s WHERE (s.name > 'k') AND  (1=2)");
    // Without a filter "{S_FILTER&}" must vanish together with its AND. The condition (1=2) then
    // stands alone after WHERE, and the statement stays valid.
    pair.sourceFilter.clear();
    EXPECT_EQ(ExpandTemplate(zelk::sync_statements::kSourceProbe, pair),
              "SELECT s.id, s.name FROM [a].T s WHERE  (1=2)");

    ParsedSyncPair twoKeys;
    zelk::ParseTableInfo("[a].S(*k1, *k2, v)", "[b].T(*k1, *k2, v)", twoKeys);
    // The question marks come in the order v, k1, k2, so whoever binds the values has to give the
    // non-key columns first and the keys after them.
    EXPECT_EQ(ExpandTemplate(zelk::sync_statements::kUpdateTargetRow, twoKeys),
              "UPDATE T SET v = ? WHERE k1 = ? AND k2 = ?");
    // No target filter is set here, so nothing but a space follows the alias t.
    EXPECT_EQ(ExpandTemplate(zelk::sync_statements::kTargetKeysIntoTargetExtra, twoKeys),
              "SELECT t.k1, t.k2 INTO [zelk_default_dbalias].TargetExtraKey FROM [b].T t ");

    ParsedSyncPair renamed;
    zelk::ParseTableInfo("[a].S(*id, *ref, v)", "[b].T(*ID, *code, v)", renamed);
    // The first pair, id and ID, differs only in case and needs no alias; code takes the source's
    // name, ref.
    EXPECT_EQ(ExpandTemplate("{t.TKEY AS SKEY}", renamed), "t.ID, t.code AS ref");
    // The condition is appended before expansion, so the helper's text passes through
    // ExpandTemplate as well. Both sides of each comparison use the target's key names, ID and
    // code, because the rows are matched against a list of target keys.
    EXPECT_EQ(ExpandTemplate(std::string(zelk::sync_statements::kDeleteFromTargetWhere) +
                                 zelk::sync_statements::TargetKeyListed("TargetLikeKey", renamed),
                             renamed),
              "DELETE FROM [b].T AS t WHERE EXISTS(SELECT s.* FROM [zelk_default_dbalias].TargetLikeKey s WHERE "
              "s.ID=t.ID AND s.code=t.code)");
}

TEST(SyncTemplates, RemovalsAreWrittenForTheEngineThatRunsThem) {
    ParsedSyncPair pair;
    zelk::ParseTableInfo("[a].T(*id, x)", "[b].U(*id, x)", pair);
    // The filter refers to s, so every form of the removal has to declare that alias for the
    // table, whatever the engine's syntax for it.
    pair.sourceFilter = "s.x is null";
    // MariaDB and SQL Server need the alias named between DELETE and FROM when the table has one.
    // Oracle takes a table alias only without AS.
    const std::vector<std::pair<zelk::SqlDialect, std::string>> cases = {
        {zelk::SqlDialect::Desktop, "DELETE FROM T AS s  WHERE (s.x is null) "},
        {zelk::SqlDialect::PostgreSql, "DELETE FROM T AS s  WHERE (s.x is null) "},
        {zelk::SqlDialect::MariaDb, "DELETE s FROM T AS s  WHERE (s.x is null) "},
        {zelk::SqlDialect::SqlServer, "DELETE s FROM T AS s  WHERE (s.x is null) "},
        {zelk::SqlDialect::Oracle, "DELETE FROM T s  WHERE (s.x is null) "},
    };
    for (const auto& [dialect, statement] : cases)
        EXPECT_EQ(ExpandTemplate(zelk::sync_statements::RemoveSourceRows(dialect), pair), statement);
    // Several product names share one dialect: ACCESS and SQLite are both Desktop, MySQL goes with
    // MariaDb. The DB2 name, which has no dialect of its own here, gives Standard.
    for (const auto& [name, dialect] :
         std::vector<std::pair<std::string, zelk::SqlDialect>>{{"ACCESS", zelk::SqlDialect::Desktop},
                                                               {"SQLite", zelk::SqlDialect::Desktop},
                                                               {"PostgreSQL", zelk::SqlDialect::PostgreSql},
                                                               {"MariaDB", zelk::SqlDialect::MariaDb},
                                                               {"MySQL", zelk::SqlDialect::MariaDb},
                                                               {"Oracle", zelk::SqlDialect::Oracle},
                                                               {"Microsoft SQL Server", zelk::SqlDialect::SqlServer},
                                                               {"DB2/LINUXX8664", zelk::SqlDialect::Standard}})
        EXPECT_EQ(zelk::DialectOfDbms(name), dialect) << name;
}

TEST(SyncTemplates, BracesInFiltersAndNamesAreNotPlaceholders) {
    ParsedSyncPair pair;
    zelk::ParseTableInfo("[a].T(*{SOURCE}, x)", "[b].U(*id, {WHERE S_FILTER})", pair);
    pair.sourceFilter = "s.day > {d '2024-01-31'} and s.x <> '}{'";
    // A second pass over the result would turn the column s.{SOURCE} into s.[a].T and would take
    // {d '2024-01-31'} for an unknown placeholder, dropping the date from the filter.
    EXPECT_EQ(ExpandTemplate("SELECT {s.SALL} FROM {SOURCE} s {WHERE S_FILTER}", pair),
              "SELECT s.{SOURCE}, s.x FROM [a].T s  WHERE (s.day > {d '2024-01-31'} and s.x <> '}{') ");
    EXPECT_EQ(ExpandTemplate("{TALL}", pair), "id, {WHERE S_FILTER}");
    // A template of ours that opens a placeholder and never closes it is refused at once.
    try {
        ExpandTemplate("SELECT {SALL FROM {SOURCE", pair);
        // Reached only if nothing was thrown. Without it a silent expansion would pass the test,
        // since the check of the number sits in the catch block.
        FAIL() << "an unclosed placeholder was expanded";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), zelk::EngineErrorNumber(43));
    }
    // A closing brace with no opening one before it is plain text, not an error.
    EXPECT_EQ(ExpandTemplate("a } b {SOURCE2} c", pair), "a } b T c");
}

TEST(SyncTemplates, ColumnListBuilders) {
    // The braces set every flag to false, then positions 0 and 2 become keys: a and c in the first
    // list, w and y in the second.
    zelk::KeyFlags flags{};
    flags[0] = flags[2] = true;
    const std::vector<std::string> columns = {"a", "b", "c", "d"};
    // One name holds the marker $1 itself. Pairing b with x$1 must give "x$1 <- b"; replacing
    // markers again in the inserted name would give "xb <- b".
    const std::vector<std::string> others = {"w", "x$1", "y", "z"};
    EXPECT_EQ(zelk::ListColumns("s.$1", columns, flags, zelk::ColumnSelection::Keys), "s.a, s.c");
    EXPECT_EQ(zelk::ListColumns("s.$1", columns, flags, zelk::ColumnSelection::NonKeys), "s.b, s.d");
    EXPECT_EQ(zelk::ListColumns("$1", columns, flags, zelk::ColumnSelection::All), "a, b, c, d");
    EXPECT_EQ(zelk::ListColumnPairs("$2 <- $1", columns, others, flags, "; ", zelk::ColumnSelection::NonKeys),
              "x$1 <- b; z <- d");
    // With no key flagged the result is an empty string, with no stray separator.
    EXPECT_EQ(zelk::ListColumns("$1", columns, zelk::KeyFlags{}, zelk::ColumnSelection::Keys), "");
    EXPECT_EQ(zelk::ListAllColumns("isnull($1)", {"k1", "k2"}, " or "), "isnull(k1) or isnull(k2)");
    EXPECT_EQ(zelk::ListAllColumnPairs("a.$1=b.$2", {"k1", "k2"}, {"subQ_Fld_0", "subQ_Fld_1"}, " and "),
              "a.k1=b.subQ_Fld_0 and a.k2=b.subQ_Fld_1");
    // Both filters are trimmed, and brackets are added only when two are joined, so that an OR
    // inside one cannot regroup with the AND. A filter of blanks counts as none.
    EXPECT_EQ(zelk::CombineFilters(" a ", "b "), "(a) AND (b)");
    EXPECT_EQ(zelk::CombineFilters("", " b "), "b");
    EXPECT_EQ(zelk::CombineFilters(" a", "  "), "a");
    EXPECT_EQ(zelk::CombineFilters(" ", ""), "");
}

TEST(KeyCheckStatements, NullTestsEveryEngineReads) {
    namespace statements = zelk::sync_statements;
    // The first select finds complete keys that occur more than once, the second lists keys with a
    // null in any column. The row filter is repeated in both halves, since a WHERE reaches only
    // its own select.
    EXPECT_EQ(statements::DuplicateOrNullKeys("[a].t", {"id", "code"}, "qty > 0"),
              "select id, code from [a].t where not ((id IS NULL) or (code IS NULL)) and (qty > 0) group by id, code "
              "having count(*)>1 union select distinct id, code from [a].t where ((id IS NULL) or (code IS NULL)) "
              "and (qty > 0)");
    // Only the first member is asked for the subQ_Fld names, because a UNION takes its column
    // names from its first select.
    const std::string referenced =
        statements::UnionOfMembers({statements::ReferencedKeys("[a].p", {"pid", "pcode"}, "", true),
                                    statements::ReferencedKeys("[a].q", {"qid", "qcode"}, "live = 1", false)});
    // Referenced keys with nulls are excluded, so a null subQ_Fld_0 after the left join can only
    // mean that no match was found. The second half adds partly null keys: (1, null) is listed,
    // while (null, null) is left out as no reference at all.
    EXPECT_EQ(statements::UnmappedKeys("[a].t", {"id", "code"}, "", referenced),
              "select id, code from [a].t as a left join (\r\n"
              "select pid as subQ_Fld_0, pcode as subQ_Fld_1 from [a].p where not((pid IS NULL) or (pcode IS NULL))\r\n"
              " UNION \r\n"
              "select qid, qcode from [a].q where not((qid IS NULL) or (qcode IS NULL)) and (live = 1)\r\n"
              ") as b on a.id=b.subQ_Fld_0 and a.code=b.subQ_Fld_1 where (subQ_Fld_0 IS NULL) and not ((id IS NULL) "
              "or (code IS NULL)) union select distinct id, code from [a].t where ((id IS NULL) or (code IS NULL)) "
              "and not((id IS NULL) and (code IS NULL))");
}

}  // namespace
