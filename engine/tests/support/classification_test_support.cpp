/*
 * Generates two lists of rows from a seed, notes for each key which class tables it belongs in,
 * and compares those notes with what the engine classified. GeneratePair settles the classes while
 * it makes the rows; makeSide stores a list in a table and returns its definition text, and
 * preparePair parses two such texts. The two expect methods then check either tables in the
 * application database or recordsets held in memory. Expected and actual keys both pass through
 * KeyText and are sorted, so neither row order nor CHAR padding affects the result.
 */
#include "classification_test_support.h"

#include "ado/connection.h"
#include "automation/vb_text.h"
#include "facade/engine_shared.h"
#include "facade/tarnwick.h"
#include "sync/sync_preparation.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace zelk::test_support {
namespace {

// Distinct keys by their bytes: letters' cases differ, so do non-ASCII letters.
const std::vector<std::string>& textKeyPool() {
    static const std::vector<std::string> pool = [] {
        // The literals before "clair" are split because a hex escape takes in every hex digit that
        // follows, and the c would become part of it.
        std::vector<std::string> keys = {"abc",
                                         "Abc",
                                         "ABC",
                                         "b",
                                         "B",
                                         "a1",
                                         "A1",
                                         "Zeta",
                                         "zeta",
                                         "\xC3\xA9"
                                         "clair",
                                         "\xC3\x89"
                                         "clair",
                                         "k-1",
                                         "k_1",
                                         "x y",
                                         "it's"};
        // Fills the pool up to 200 keys. 997 is prime and i stays below it, so i * 7 % 997 never
        // repeats and the filler keys are distinct: i = 142 gives t994, i = 143 gives t004.
        for (int i = 0; keys.size() < 200; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "t%03d", i * 7 % 997);
            keys.push_back(key);
        }
        return keys;
    }();
    return pool;
}

std::string sqlText(const std::optional<std::string>& value) {
    if (!value) return "null";
    // Doubling the quotes keeps the literal closed where it should be: the key it's becomes
    // 'it''s'.
    return "'" + automation::Replace(*value, "'", "''") + "'";
}

std::string rowValues(KeyShape shape, const GeneratedRow& row) {
    std::string values;
    // The values follow the column order of columnsOf, because the inserts depend on position. The
    // id is read without a check, so it must be set for every shape that has an id column.
    if (shape != KeyShape::Text) values += std::to_string(*row.id) + ", ";
    if (shape != KeyShape::Whole) values += sqlText(row.code) + ", ";
    // The amount goes in unquoted as a numeric literal, while name and day are quoted texts.
    return values + sqlText(row.name) + ", " + (row.amount ? *row.amount : "null") + ", " + sqlText(row.day);
}

std::string columnsOf(KeyShape shape) {
    switch (shape) {
    case KeyShape::Whole: return "id integer, name varchar(40), amount numeric(12,2), day date";
    case KeyShape::Text: return "code char(20), name varchar(40), amount numeric(12,2), day date";
    case KeyShape::Composite: return "id integer, code char(20), name varchar(40), amount numeric(12,2), day date";
    }
    return {};
}

std::string definitionColumns(KeyShape shape) {
    // Same columns and order as columnsOf, with a star before each key column; the two must be
    // changed together.
    switch (shape) {
    case KeyShape::Whole: return "(*id, name, amount, day)";
    case KeyShape::Text: return "(*code, name, amount, day)";
    case KeyShape::Composite: return "(*id, *code, name, amount, day)";
    }
    return {};
}

// A copy of the row that equals it, or differs from it, outside the key. An equal copy may
// end its name with a blank, or both rows may lose their name and amount.
GeneratedRow counterpart(GeneratedRow& row, bool differs, std::mt19937& random) {
    const int variant = static_cast<int>(random() % 4);
    // This changes the caller's row as well, so that both sides lose the values. The caller must
    // therefore store its source row only after this call.
    if (!differs && variant == 2) row.name.reset(), row.amount.reset();
    GeneratedRow other = row;
    if (!differs) {
        // The trailing blank must not count as a difference: the caller still lists this key among
        // the like classes.
        if (variant == 1 && other.name) *other.name += " ";
        return other;
    }
    switch (variant) {
    case 0: other.name = other.name ? automation::UCase(*other.name) + "x" : std::string("x"); break;
    // Generated amounts have one decimal, so the added digit lands in the hundredths, which
    // numeric(12,2) still keeps.
    case 1: other.amount = other.amount ? *other.amount + "1" : std::string("0.01"); break;  // "3.5" -> "3.51"
    case 2: other.name = other.name ? std::optional<std::string>() : std::string("now named"); break;
    // Generated days start in 2010, so 2001-02-03 differs from each of them and from Null. The
    // other date serves a row that already holds 2001-02-03.
    default: other.day = other.day && *other.day == "2001-02-03" ? "2011-12-13" : "2001-02-03"; break;
    }
    if (variant == 2 && !row.name) other.name = "now named";
    return other;
}

}  // namespace

const char* ShapeName(KeyShape shape) {
    return shape == KeyShape::Whole ? "whole" : (shape == KeyShape::Text ? "text" : "composite");
}

std::string KeyText(KeyShape shape, const GeneratedRow& row) {
    // Removes the blanks a database may pad the char(20) column with, so a key read back equals
    // the generated one.
    const std::string code = row.code ? automation::Trim(*row.code) : std::string();
    switch (shape) {
    case KeyShape::Whole: return std::to_string(*row.id);
    case KeyShape::Text: return code;
    case KeyShape::Composite: return std::to_string(*row.id) + "|" + code;
    }
    return {};
}

GeneratedPair GeneratePair(unsigned seed, KeyShape shape, Presence presence, int keys) {
    std::mt19937 random(seed);
    GeneratedPair pair;
    auto& expected = pair.expected;
    // Creates an empty list for each class, so the lookups with at() in the expect methods also
    // work for classes that get no keys.
    for (const ClassTableBit bit : kClassifiedBits) expected[bit];
    for (int k = 0; k < keys; ++k) {
        GeneratedRow row;
        // Composite keys share an id in groups of three, so only the code tells them apart: k = 0,
        // 1, 2 give id 1 and k = 3 gives id 2. Other shapes get 1, 4, 7 and so on, leaving gaps
        // between ids.
        row.id = shape == KeyShape::Composite ? 1 + k / 3 : 1 + k * 3;
        // The pool wraps around after 200 entries, so a text-only key stays unique only while keys
        // is at most 200. Composite keys remain distinct beyond that, because their id has moved
        // on.
        if (shape != KeyShape::Whole) row.code = textKeyPool()[static_cast<std::size_t>(k) % textKeyPool().size()];
        if (random() % 5 != 0) row.name = "Name " + std::to_string(random() % 50);
        if (random() % 4 != 0) row.amount = std::to_string(random() % 900) + "." + std::to_string(random() % 10);
        // Months run from 01 to 09 and days from 10 to 19, so every generated text is a valid
        // date, from 2010-01-10 to 2029-09-19.
        if (random() % 3 != 0)
            row.day = "20" + std::to_string(10 + random() % 20) + "-0" + std::to_string(1 + random() % 9) + "-1" +
                      std::to_string(random() % 10);

        int where = static_cast<int>(random() % 4);  // 0 source only, 1 target only, 2-3 both
        if (presence == Presence::SourceOnly) where = 0;
        // With keys = 5 the first two rows go to the source and the other three to the target, so
        // no key is on both sides.
        if (presence == Presence::Disjoint) where = k < keys / 2 ? 0 : 1;
        const std::string key = KeyText(shape, row);
        if (where == 0) {
            pair.source.push_back(row);
            // A key found only in the source belongs in two classes, whereas one found only in the
            // target is listed in a single class below.
            expected[kSourceExtraAll].push_back(key);
            expected[kSourceExtraKey].push_back(key);
            continue;
        }
        const bool differs = random() % 2 == 0;
        // A row for the target alone is stored as it is. Otherwise counterpart may still alter
        // row, which is why the source copy is pushed further down.
        GeneratedRow other = where == 1 ? row : counterpart(row, differs, random);
        pair.target.push_back(other);
        if (where == 1) {
            expected[kTargetExtraKey].push_back(key);
            continue;
        }
        pair.source.push_back(row);
        expected[kTargetCommonKey].push_back(key);
        // A key on both sides is always common, and in addition lands in three unlike classes or
        // two like classes, never in a mixture of them.
        for (const ClassTableBit bit : differs ? std::vector{kSourceUnlikeAll, kTargetUnlikeAll, kTargetUnlikeKey}
                                               : std::vector{kSourceLikeKey, kTargetLikeKey})
            expected[bit].push_back(key);
    }
    // classifiedKeys sorts with the same byte-wise string order, so the lists can be compared
    // element by element.
    for (auto& [bit, list] : expected) std::sort(list.begin(), list.end());
    std::shuffle(pair.source.begin(), pair.source.end(), random);  // no order on disk
    std::shuffle(pair.target.begin(), pair.target.end(), random);
    return pair;
}

std::string ClassificationFixture::makeSide(const SideEngine& side, const std::string& stem, KeyShape shape,
                                            const std::vector<GeneratedRow>& rows) {
    const std::string table = uniqueName(stem);
    std::vector<std::string> values;
    for (const auto& row : rows) values.push_back(rowValues(shape, row));
    createTable(*side.server, side.alias, table, columnsOf(shape), values);
    // For a whole key the text looks like [a].t(*id, name, amount, day), with the alias in
    // brackets and the unique table name after it.
    return "[" + side.alias + "]." + table + definitionColumns(shape);
}

ParsedSyncPair ClassificationFixture::preparePair(std::string source, std::string target) {
    bool longColumns = false;
    return SyncPreparation(*engine_, *engine_, *engine_).PrepareSyncDefinitions(source, target, longColumns);
}

bool ClassificationFixture::appDbTableExists(std::string_view table) {
    // Asks SQLite's schema table, so a class table without rows still counts as existing.
    return !appDbRows("select name from sqlite_master where type = 'table' and name = '" + std::string(table) + "'")
                .empty();
}

std::vector<std::string> ClassificationFixture::classifiedKeys(ClassTableBit bit, KeyShape shape) {
    const std::string columns = shape == KeyShape::Whole ? "id" : (shape == KeyShape::Text ? "code" : "id, code");
    std::vector<std::string> keys;
    for (const auto& row : appDbRows("select " + columns + " from " + std::string(ClassTableName(bit)))) {
        GeneratedRow key;
        // A Null id turns into 0, which the generator never makes since ids start at 1, so it
        // shows up as a mismatch.
        if (shape != KeyShape::Text) key.id = std::stol(row[0].value_or("0"));
        // The code is the only selected column for a text key but the second one, after id, for a
        // composite key.
        if (shape != KeyShape::Whole) key.code = row[shape == KeyShape::Text ? 0 : 1];
        keys.push_back(KeyText(shape, key));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

void ClassificationFixture::expectClasses(const GeneratedPair& generated, ClassTableMask mask, KeyShape shape) {
    for (const ClassTableBit bit : kClassifiedBits) {
        SCOPED_TRACE(std::string(ClassTableName(bit)));
        if (!HasMaskBit(mask, bit)) {
            EXPECT_FALSE(appDbTableExists(ClassTableName(bit)));
            continue;
        }
        // A failed ASSERT leaves this function, so a missing table is not queried and the
        // remaining classes go unchecked.
        ASSERT_TRUE(appDbTableExists(ClassTableName(bit)));
        EXPECT_EQ(classifiedKeys(bit, shape), generated.expected.at(bit));
    }
}

void ClassificationFixture::expectHeldClasses(const GeneratedPair& generated, const ClassRecordsets& held,
                                              ClassTableMask mask, KeyShape shape) {
    for (const ClassTableBit bit : kClassifiedBits) {
        SCOPED_TRACE(std::string(ClassTableName(bit)));
        // Checked for classes inside the mask too: rows held in a recordset must not also have
        // been written to a table.
        EXPECT_FALSE(appDbTableExists(ClassTableName(bit)));
        if (!HasMaskBit(mask, bit)) {
            EXPECT_EQ(held.Rows(bit), nullptr);
            continue;
        }
        // Has to be fatal, because the pointer is dereferenced right below.
        ASSERT_NE(held.Rows(bit), nullptr);
        // the key columns come first in every class's rows
        std::vector<std::string> keys;
        for (const auto& row : rowTexts(*held.Rows(bit))) {
            GeneratedRow key;
            if (shape != KeyShape::Text) key.id = std::stol(row[0].value_or("0"));
            if (shape != KeyShape::Whole) key.code = row[shape == KeyShape::Text ? 0 : 1];
            keys.push_back(KeyText(shape, key));
        }
        EXPECT_EQ(keys.size(), generated.expected.at(bit).size());
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, generated.expected.at(bit));
    }
}

}  // namespace zelk::test_support
