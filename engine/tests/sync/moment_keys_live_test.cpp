// Rows of SQLite targets (a file alias and the SQLite data source) keyed by a date-time that
// another program wrote in every form of a fraction (the sqlite3 shell), changed by the
// synchronisation and by the keyed blob update from PostgreSQL, MariaDB and another SQLite file
// that holds other texts of the same moments: every operation changes exactly the rows of the
// source's moments and counts what it changed; the neighbour a millisecond apart ("...01.501" beside
// "...01.5") and every key text stay as they were.

#include "sync_test_support.h"

#include "stamp_forms.h"

#include "ado/connection.h"
#include "facade/tarnwick.h"
#include "sqltext/date_time_ranges.h"
#include "test_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

using namespace zelk::test_support;

const std::vector<std::string>& forms() { return tarnwick::testing::storedStampForms(); }

// The form that no source moment reads as: "...01.5" must not reach it.
constexpr std::size_t kNeighbour = 2;
constexpr int kSourceRows = 9;  // the moments of every form but the neighbour's, and one more

// The moment a form reads as, written as the program writes it, or with a "T" and six digits of
// fraction as yet another program does.
std::string momentText(const std::string& form, bool otherForm) {
    const std::optional<sqltext::DateTimeValue> moment = sqltext::sqliteDateTimeOf(form);
    std::string text = sqltext::dateTimeText(*moment);
    if (!otherForm) return text;
    text[10] = 'T';
    const std::size_t point = text.find('.');
    const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    return text.substr(0, point) + "." + fraction + std::string(6 - fraction.size(), '0');
}

struct TargetSide {
    std::string alias;
    std::function<std::string()> file;
    std::function<ado::Connection&()> server;
};

struct SourceSide {
    std::string alias;
    std::string type;  // of the key column
};

// What an operation did and how the target must look after it.
struct Outcome {
    std::int32_t updated = 0, inserted = 0, deleted = 0;
    bool notesTaken = false;  // the source's rows gave their notes to the target's
    bool commonGone = false;  // the rows of the source's moments were deleted
    bool neighbourGone = false;
    bool extraAdded = false;  // the source's row of a moment the target lacked was added
    bool sourceEmptied = false;
};

class SqliteMomentKeys : public SyncFixture {
protected:
    // The source table on the alias: each moment (but the neighbour's) with the note "new<i>",
    // and 10:00:07, which the target lacks.
    std::string makeSource(const SourceSide& side) {
        const std::string table = uniqueName("tw_moment_s");
        std::vector<std::string> rows;
        for (std::size_t i = 0; i < forms().size(); ++i) {
            if (i == kNeighbour) continue;
            rows.push_back("'" + momentText(forms()[i], side.alias == "lite2") + "', 'new" + std::to_string(i) + "'");
        }
        // in the same form as the others: the classification reads a side in the order of its texts
        rows.push_back("'" + momentText("2024-01-02 10:00:07", side.alias == "lite2") + "', 'none'");
        const std::string definition = "at " + side.type + " NOT NULL PRIMARY KEY, note VARCHAR(20)";
        if (side.alias != "lite2") {
            createTable(side.alias == "pg" ? *pgServer_ : *mariaServer_, side.alias, table, definition, rows);
            return table;
        }
        std::string script = "CREATE TABLE " + table + " (" + definition + ");\n";
        for (const std::string& row : rows) script += "INSERT INTO " + table + " VALUES (" + row + ");\n";
        EXPECT_TRUE(tarnwick::testing::runSqliteShell(otherFile_, script));
        return table;
    }

    // The target table in the file, written by the sqlite3 shell: each form with the note "old<i>";
    // a note of a long type (CLOB) sends a transfer by the native library key by key.
    std::string makeTarget(const TargetSide& side, bool longNote = false) {
        const std::string table = uniqueName("tw_moment_t");
        std::string rows;
        for (std::size_t i = 0; i < forms().size(); ++i)
            rows += std::string(i ? ", " : "") + "('" + forms()[i] + "', 'old" + std::to_string(i) + "')";
        EXPECT_TRUE(tarnwick::testing::runSqliteShell(
            side.file(), "CREATE TABLE " + table + " (at TIMESTAMP NOT NULL PRIMARY KEY, note " +
                             (longNote ? "CLOB" : "VARCHAR(20)") + ");\nINSERT INTO " + table + " VALUES " + rows +
                             ";\n"));
        return table;
    }

    // The target as the outcome leaves it, in the order its rows were written; the key texts as
    // the shell wrote them.
    static Rows expectedTarget(const Outcome& outcome) {
        Rows rows;
        for (std::size_t i = 0; i < forms().size(); ++i) {
            const bool listed = i != kNeighbour;
            if ((listed && outcome.commonGone) || (!listed && outcome.neighbourGone)) continue;
            rows.push_back({forms()[i], (listed && outcome.notesTaken ? "new" : "old") + std::to_string(i)});
        }
        return rows;
    }

    std::string otherFile_;
};

TEST_F(SqliteMomentKeys, EveryRoadChangesExactlyTheRowsOfItsMomentsFromEverySource) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    otherFile_ = freshSqliteFile();
    engine_->AddDbAlias("lite2", otherFile_, "", "", "");
    const std::vector<TargetSide> targets = {
        {"lite", [this] { return liteFile_; }, [this]() -> ado::Connection& { return *liteServer_; }},
        {"sqlite", [] { return tarnwick::testing::sqliteFile(); },
         [this]() -> ado::Connection& { return *sqliteServer_; }},
    };
    const std::vector<SourceSide> sources = {{"pg", "TIMESTAMP(6)"}, {"maria", "DATETIME(6)"}, {"lite2", "TIMESTAMP"}};

    struct Road {
        const char* name;
        Outcome outcome;
        bool longNote;  // the target has a long column: the rows go through the native library by key
        // runs the operation; gives the count it returns besides the three counts, or -1
        std::function<int(zelk::Tarnwick&, const std::string&, const std::string&, Outcome&)> run;
    };
    const auto transfer = [](std::int32_t task) {
        return [task](zelk::Tarnwick& engine, const std::string& source, const std::string& target, Outcome& done) {
            std::int32_t taskType = task;
            engine.TransferData(source, target, taskType, done.updated, done.inserted, done.deleted);
            return -1;
        };
    };
    const auto clear = [](std::int32_t task) {
        return [task](zelk::Tarnwick& engine, const std::string& source, const std::string& target, Outcome&) {
            std::int32_t taskType = task;
            return static_cast<int>(engine.ClearData(source, target, taskType));
        };
    };
    const std::vector<Road> roads = {
        {"update", {8, 0, 0, true, false, false, false, false}, false, transfer(2)},
        {"update and insert", {8, 1, 0, true, false, false, true, false}, false, transfer(3)},
        {"update and insert key by key", {8, 1, 0, true, false, false, true, false}, true, transfer(3)},
        {"delete the common keys", {0, 0, 8, false, true, false, false, false}, false, clear(48)},
        {"delete the target's own keys", {0, 0, 1, false, false, true, false, false}, false, clear(8)},
        {"relocate",
         {8, 1, 9, true, false, false, true, true},
         false,
         [](zelk::Tarnwick& engine, const std::string& source, const std::string& target, Outcome& done) {
             engine.RelocateData(source, target, done.updated, done.inserted, done.deleted);
             return -1;
         }},
    };

    for (const TargetSide& target : targets) {
        for (const SourceSide& source : sources) {
            for (const Road& road : roads) {
                SCOPED_TRACE(road.name + std::string(": ") + source.alias + " -> " + target.alias);
                const std::string from = makeSource(source), into = makeTarget(target, road.longNote);
                ado::Connection& targetServer = target.server();
                const std::size_t linesBefore = progressLines().size();
                Outcome done;
                const int returned = road.run(*engine_, "[" + source.alias + "]." + from + "(*at, note)",
                                              "[" + target.alias + "]." + into + "(*at, note)", done);
                // (two files of the desktop database are served by its statements whatever their columns)
                if (road.longNote && source.alias != "lite2") {
                    const std::vector<std::string> lines = progressLines();
                    EXPECT_NE(std::find(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end(),
                                        "Update [" + target.alias + "]." + into),
                              lines.end())
                        << "the update goes through the native library";
                }
                EXPECT_EQ(done.updated, road.outcome.updated);
                EXPECT_EQ(done.inserted, road.outcome.inserted);
                EXPECT_EQ(returned >= 0 ? returned : done.deleted, road.outcome.deleted);
                Rows rows = sourceRows(targetServer, "select cast(at as text), note from " + into + " order by rowid");
                if (road.outcome.extraAdded) {
                    ASSERT_FALSE(rows.empty());
                    EXPECT_EQ(rows.back()[1], "none") << "the row of the moment the target lacked";
                    rows.pop_back();
                }
                EXPECT_EQ(rows, expectedTarget(road.outcome));
                const std::string count = "select count(*) from " + from;
                const Rows left = source.alias == "lite2"
                                      ? sourceRows(*openSqliteFile(otherFile_), count)
                                      : sourceRows(source.alias == "pg" ? *pgServer_ : *mariaServer_, count);
                EXPECT_EQ(left, (Rows{{road.outcome.sourceEmptied ? "0" : std::to_string(kSourceRows)}}));
                targetServer.execute("DROP TABLE " + into);
            }

            // The keyed blob update: each target row takes the note of the source row whose key
            // reads as the same moment.
            SCOPED_TRACE("keyed blob update: " + source.alias + " -> " + target.alias);
            const std::string from = makeSource(source), into = makeTarget(target);
            EXPECT_EQ(engine_->SQLWriteBlob("update [" + target.alias + "]." + into + " O, [" + source.alias + "]." +
                                            from + " N set O.note = N.note where O.at = N.at"),
                      8);
            Outcome taken;
            taken.notesTaken = true;
            ado::Connection& targetServer = target.server();
            EXPECT_EQ(sourceRows(targetServer, "select cast(at as text), note from " + into + " order by rowid"),
                      expectedTarget(taken));
            targetServer.execute("DROP TABLE " + into);
        }
    }
}

// Key texts that other programs write into SQLite files beside the plain ones: JavaScript's
// "T...Z", a zone of another offset, a text that is no date-time but begins like a key, an
// empty text and a long one.
// Target rows, each with the moment SQLite reads it as.
const std::vector<std::string>& zonedTargetKeys() {
    static const std::vector<std::string> keys = {
        "2024-01-02T10:00:00.000Z",     // 10:00, the same text in the source
        "2024-01-02T11:00:00.000Z",     // 11:00, written plainly in the source
        "2024-01-02 12:00:00+05:00",    // 07:00, the same text in the SQLite source
        "2024-01-02 13:00:00+05:00",    // 08:00, beside a source key of 13:00
        "2024-01-02 10:00:01.5 (old)",  // no date-time
        "2024-01-02 10:00:01.5",
        "",  // no date-time either, nor a key of any source
        std::string(200, 'k'),
    };
    return keys;
}

const std::vector<std::string>& zonedSourceKeys() {
    static const std::vector<std::string> keys = {
        "2024-01-02T10:00:00.000Z", "2024-01-02 11:00:00",   "2024-01-02 12:00:00+05:00",
        "2024-01-02 13:00:00",      "2024-01-02 10:00:01.5",
    };
    return keys;
}

// Which target row each source row's key reads as the moment of, as SQLite reads both; none
// for a source row the target lacks. PostgreSQL drops the zone of a text it stores as a
// timestamp: its "12:00:00+05:00" is noon, which no target row reads as.
std::vector<std::optional<std::size_t>> zonedMatches(bool sqliteSource) {
    return {0, 1, sqliteSource ? std::optional<std::size_t>(2) : std::nullopt, std::nullopt, 5};
}

TEST_F(SqliteMomentKeys, KeysWithZonesAndTextsThatAreNoDateTimeFindTheRowsOfTheirMomentsAlone) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    otherFile_ = freshSqliteFile();
    engine_->AddDbAlias("lite2", otherFile_, "", "", "");
    struct Target {
        std::string alias;
        std::function<std::string()> file;
        std::function<ado::Connection&()> server;
    };
    const std::vector<Target> targets = {
        {"lite", [this] { return liteFile_; }, [this]() -> ado::Connection& { return *liteServer_; }},
        {"sqlite", [] { return tarnwick::testing::sqliteFile(); },
         [this]() -> ado::Connection& { return *sqliteServer_; }},
    };
    enum class Road { Update, UpdateInsert, UpdateInsertByKey, DeleteCommon, DeleteTargetOwn, Relocate, BlobUpdate };
    const Road roads[] = {Road::Update,          Road::UpdateInsert, Road::UpdateInsertByKey, Road::DeleteCommon,
                          Road::DeleteTargetOwn, Road::Relocate,     Road::BlobUpdate};
    const auto& targetKeys = zonedTargetKeys();
    const auto& sourceKeys = zonedSourceKeys();

    for (const Target& target : targets) {
        for (const std::string source : {"lite2", "pg"}) {
            const std::vector<std::optional<std::size_t>> matches = zonedMatches(source == "lite2");
            for (const Road road : roads) {
                SCOPED_TRACE(source + " -> " + target.alias + ", road " + std::to_string(static_cast<int>(road)));
                // the source: each key with the note "new<i>"
                const std::string from = uniqueName("tw_zoned_s");
                const std::string definition = "at TIMESTAMP NOT NULL PRIMARY KEY, note VARCHAR(20)";
                std::vector<std::string> rows;
                for (std::size_t i = 0; i < sourceKeys.size(); ++i)
                    rows.push_back("'" + sourceKeys[i] + "', 'new" + std::to_string(i) + "'");
                if (source == "pg") {
                    createTable(*pgServer_, "pg", from, "at TIMESTAMP(6) NOT NULL PRIMARY KEY, note VARCHAR(20)", rows);
                } else {
                    std::string script = "CREATE TABLE " + from + " (" + definition + ");\n";
                    for (const std::string& row : rows) script += "INSERT INTO " + from + " VALUES (" + row + ");\n";
                    ASSERT_TRUE(tarnwick::testing::runSqliteShell(otherFile_, script));
                }
                // the target, written by the sqlite3 shell: each key with the note "old<i>"
                const std::string into = uniqueName("tw_zoned_t");
                std::string values;
                for (std::size_t i = 0; i < targetKeys.size(); ++i)
                    values += std::string(i ? ", " : "") + "('" + targetKeys[i] + "', 'old" + std::to_string(i) + "')";
                ASSERT_TRUE(tarnwick::testing::runSqliteShell(
                    target.file(), "CREATE TABLE " + into + " (at TIMESTAMP NOT NULL PRIMARY KEY, note " +
                                       (road == Road::UpdateInsertByKey ? "CLOB" : "VARCHAR(20)") + ");\nINSERT INTO " +
                                       into + " VALUES " + values + ";\n"));

                const std::string s = "[" + source + "]." + from + "(*at, note)";
                const std::string t = "[" + target.alias + "]." + into + "(*at, note)";
                std::int32_t updated = 0, inserted = 0, deleted = 0, task = 0;
                switch (road) {
                case Road::Update: task = 2; break;
                case Road::UpdateInsert:
                case Road::UpdateInsertByKey: task = 3; break;
                case Road::DeleteCommon: task = 48; break;
                case Road::DeleteTargetOwn: task = 8; break;
                default: break;
                }
                if (road == Road::DeleteCommon || road == Road::DeleteTargetOwn)
                    deleted = engine_->ClearData(s, t, task);
                else if (road == Road::Relocate)
                    engine_->RelocateData(s, t, updated, inserted, deleted);
                else if (road == Road::BlobUpdate)
                    updated = engine_->SQLWriteBlob("update [" + target.alias + "]." + into + " O, [" + source + "]." +
                                                    from + " N set O.note = N.note where O.at = N.at");
                else
                    engine_->TransferData(s, t, task, updated, inserted, deleted);

                // the target as SQLite's reading of the moments leaves it, in the order of its rows
                const bool takesNotes = road != Road::DeleteCommon && road != Road::DeleteTargetOwn;
                const bool inserts =
                    road == Road::UpdateInsert || road == Road::UpdateInsertByKey || road == Road::Relocate;
                Rows expected;
                std::int32_t common = 0, sourceOnly = 0;
                for (std::size_t i = 0; i < targetKeys.size(); ++i) {
                    const auto match = std::find(matches.begin(), matches.end(), std::optional<std::size_t>(i));
                    const bool matched = match != matches.end();
                    common += matched ? 1 : 0;
                    if ((road == Road::DeleteCommon && matched) || (road == Road::DeleteTargetOwn && !matched))
                        continue;
                    const std::string note = matched && takesNotes ? "new" + std::to_string(match - matches.begin())
                                                                   : "old" + std::to_string(i);
                    expected.push_back({targetKeys[i], note});
                }
                std::vector<std::string> insertedNotes;
                for (std::size_t i = 0; i < matches.size(); ++i) {
                    if (matches[i]) continue;
                    ++sourceOnly;
                    if (inserts) insertedNotes.push_back("new" + std::to_string(i));
                }
                Rows read =
                    sourceRows(target.server(), "select cast(at as text), note from " + into + " order by rowid");
                ASSERT_GE(read.size(), insertedNotes.size());
                std::vector<std::string> appended;
                for (std::size_t i = read.size() - insertedNotes.size(); i < read.size(); ++i)
                    appended.push_back(read[i][1].value_or(""));
                read.resize(read.size() - insertedNotes.size());
                std::sort(appended.begin(), appended.end());
                EXPECT_EQ(read, expected);
                EXPECT_EQ(appended, insertedNotes) << "the source's rows of moments the target lacks";

                switch (road) {
                case Road::DeleteCommon: EXPECT_EQ(deleted, common); break;
                case Road::DeleteTargetOwn:
                    EXPECT_EQ(deleted, static_cast<std::int32_t>(targetKeys.size()) - common);
                    break;
                default:
                    EXPECT_EQ(updated, common);
                    EXPECT_EQ(inserted, inserts ? sourceOnly : 0);
                    EXPECT_EQ(deleted, road == Road::Relocate ? static_cast<std::int32_t>(sourceKeys.size()) : 0);
                }
                target.server().execute("DROP TABLE " + into);
            }
        }
    }
}

}  // namespace
