// The statements of a target table: the read statement over the source alias (its source
// tables lettered "A", "B", ... by first use, table names in the join and filter rewritten to
// the letters), the parameterised write statement, and the index statements carried over from
// the source tables' indexes.

#include "core/copyplan/copy_plan.h"

#include "common/framework/shared_procedures.h"
#include "common/helpers/sql_text_helpers.h"

#include "automation/vb_text.h"

#include <algorithm>

namespace tarnwick {
namespace {

// Letters are single characters counted up from 'A', so the 26th source table gets 'Z' and there
// is none for a 27th.
constexpr int kMostLetters = 26;
constexpr std::int16_t kTooManySourceTables = 4;
constexpr const char* kNoJoinText = "ERROR: No join between tables";

bool isBlank(std::string_view text) { return automation::Trim(text).empty(); }

// Ignores case as Letters() does, so a field finds its letter even when another field spells the
// table differently. With the letters of the same fields, as in MakeReadQuery, '?' does not come
// up.
char letterOf(const std::vector<LetteredTable>& letters, const std::string& table) {
    for (const LetteredTable& entry : letters)
        if (automation::equalsNoCase(entry.table, table)) return entry.letter;
    return '?';
}

}  // namespace

// The order of copyFields decides the letters: columns from Track, Track and Album give Track 'A'
// and Album 'B'. A table without fields gives an empty list.
std::vector<LetteredTable> CopyTable::Letters() const {
    std::vector<LetteredTable> letters;
    for (std::int32_t i = 1; i <= copyFields.Count(); ++i) {
        const std::string& table = copyFields.Item(automation::Variant(i))->stable;
        const bool lettered = std::any_of(letters.begin(), letters.end(), [&](const LetteredTable& entry) {
            return automation::equalsNoCase(entry.table, table);
        });
        if (lettered) continue;
        if (letters.size() == kMostLetters)
            RaiseProgramError(kTooManySourceTables, "Table " + name + " draws on more than 26 source tables.");
        // The entry is built before it is added, so the size still counts only the earlier tables
        // and the first one gets 'A' + 0.
        letters.push_back({table, static_cast<char>('A' + letters.size())});
    }
    return letters;
}

std::string CopyTable::ReplaceTableNamesWithLetters(std::string_view text, const std::vector<LetteredTable>& letters) {
    // Longer names go first, so that a name ending in another, such as "dbo.Track" beside "Track",
    // is replaced whole before the shorter one can match its tail. Sorting a copy leaves the
    // caller's order alone.
    std::vector<LetteredTable> longestFirst = letters;
    std::stable_sort(longestFirst.begin(), longestFirst.end(),
                     [](const LetteredTable& a, const LetteredTable& b) { return a.table.size() > b.table.size(); });
    std::string result(text);
    // The dot is part of the search, so only qualifiers change: with Track as A and Album as B,
    // "Track.AlbumId = Album.AlbumId" becomes "A.AlbumId = B.AlbumId".
    for (const LetteredTable& entry : longestFirst)
        result = ReplaceWholeWord(result, entry.table + ".", std::string(1, entry.letter) + ".");
    return result;
}

std::string CopyTable::MakeReadQuery(const CopyDatabase& plan, std::string& errMsg) const {
    errMsg.clear();
    const std::vector<LetteredTable> letters = Letters();
    const NameQuoting& quoting = plan.sourceQuoting;
    std::string statement = "SELECT ";
    for (std::int32_t i = 1; i <= copyFields.Count(); ++i) {
        const CopyField& field = *copyFields.Item(automation::Variant(i));
        if (i > 1) statement += ", ";
        // A Title column taken from the second table reads B.Title AS "Title" when the quote
        // character is a double quote.
        statement += std::string(1, letterOf(letters, field.stable)) + "." + quoting.whenNeeded(field.scolumn) +
                     " AS " + quoting.always(field.name);
    }
    statement += " FROM ";
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (i > 0) statement += ", ";
        statement += "[" + plan.srcAlias + "]." + quoting.table(letters[i].table) + " " + letters[i].letter;
    }
    // Without a join, each row of one table would pair with each row of the others. The unfinished
    // statement is still returned, so callers must look at errMsg first.
    if (letters.size() > 1 && isBlank(join)) {
        errMsg = kNoJoinText;
        return statement;
    }
    if (letters.size() <= 1) {
        // The condition is never true, so the statement yields the columns without rows; the
        // filter is then left out.
        if (!copyData) return statement + " WHERE 1=2";
        return isBlank(filter) ? statement : statement + " WHERE (" + filter + ")";
    }
    // The parentheses keep an OR inside the join from mixing with the AND conditions added after
    // it.
    statement += " WHERE (" + ReplaceTableNamesWithLetters(join, letters) + ")";
    if (!copyData) return statement + " AND (1=2)";
    if (!isBlank(filter)) statement += " AND (" + ReplaceTableNamesWithLetters(filter, letters) + ")";
    return statement;
}

// Markers follow the order of copyFields, as the select list of MakeReadQuery does, so the nth
// value read belongs to the nth marker.
std::string CopyTable::MakeWriteQuery(std::string& errMsg) const {
    errMsg.clear();
    std::string columns;
    std::string markers;
    for (std::int32_t i = 1; i <= copyFields.Count(); ++i) {
        if (i > 1) {
            columns += ", ";
            markers += ", ";
        }
        columns += copyFields.Item(automation::Variant(i))->name;
        markers += "?";
    }
    return "INSERT INTO " + name + "(" + columns + ") VALUES(" + markers + ")";
}

std::vector<std::string> CopyTable::MakeIndexQuery(EngineRunner& engine, const CopyDatabase& plan,
                                                   std::string& errMsg) const {
    return MakeIndexQuery(
        plan, [&](const std::string& table) { return ReadTableIndexes(engine, plan.srcAlias, table); }, errMsg);
}

std::vector<std::string> CopyTable::MakeIndexQuery(const CopyDatabase& plan, const IndexReader& readIndexes,
                                                   std::string& errMsg) const {
    errMsg.clear();
    std::vector<std::string> statements;
    for (const IndexStatement& index : IndexStatements(readIndexes))
        statements.push_back(index.head() + " " + plan.targetQuoting.whenNeeded(index.name) +
                             index.onPart(plan.targetQuoting, plan.tgtAlias, name, false));
    return statements;
}

std::vector<IndexStatement> CopyTable::IndexStatements(const IndexReader& readIndexes) const {
    std::vector<IndexStatement> statements;
    for (const LetteredTable& source : Letters()) {
        const std::shared_ptr<Index_Collection> indexes = readIndexes(source.table);
        // A null result means the source table has no indexes; the other source tables are still
        // read.
        if (!indexes) continue;
        for (std::int32_t i = 1; i <= indexes->Count(); ++i) {
            const IndexDef& index = *indexes->Item(automation::Variant(i));
            // A primary key is carried over as a unique index, not as a key constraint.
            IndexStatement statement{index.isUnique || index.isPrimaryKey, index.name, {}};
            bool complete = true;
            // An index is carried over only when each of its columns has a target column.
            // Shortened, a unique index on (PlaylistId, TrackId) would become unique on PlaylistId
            // and refuse rows the source allows.
            for (std::int32_t c = 1; c <= index.columns.Count() && complete; ++c) {
                const IndexField& column = *index.columns.Item(automation::Variant(c));
                const CopyField* target = nullptr;
                // When one source column feeds several target columns, the index uses the first of
                // them.
                for (std::int32_t f = 1; f <= copyFields.Count() && !target; ++f) {
                    const CopyField& field = *copyFields.Item(automation::Variant(f));
                    if (field.stable == source.table && field.scolumn == column.name.toString()) target = &field;
                }
                if (target)
                    statement.columns.emplace_back(target->name, column.isDesc);
                else
                    complete = false;
            }
            if (complete) statements.push_back(std::move(statement));
        }
    }
    return statements;
}

std::string IndexStatement::head() const { return unique ? "CREATE UNIQUE INDEX" : "CREATE INDEX"; }

std::string IndexStatement::onPart(const NameQuoting& quoting, const std::string& targetAlias, std::string_view table,
                                   bool quoteAll) const {
    std::string part = " on [" + targetAlias + "]." + quoting.table(table) + (quoteAll ? "(" : "( ");
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c > 0) part += quoteAll ? "," : ", ";
        // DESC stays outside the quotes, as it is a keyword and not part of the column name.
        part += (quoteAll ? quoting.always(columns[c].first) : quoting.whenNeeded(columns[c].first)) +
                (columns[c].second ? " DESC" : "");
    }
    return part + ")";
}

std::string CopyDatabase::TargetTableName(const CopyTable& table) const {
    return "[" + tgtAlias + "]." + targetQuoting.shownTable(table.name);
}

}  // namespace tarnwick
