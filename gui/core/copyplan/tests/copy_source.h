#pragma once
// The source databases of the copy tests: albums, 3,000 tracks and playlist entries with a
// composite key, an index per foreign key and a unique index; and one table long enough that a
// run of several copies of it can be cancelled midway. The label lines of a run, as recorded.

#include "core/copyplan/copy_plan.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick::testing::copy_source {

constexpr int kTracks = 3000;
constexpr int kAlbums = 40;
constexpr int kPlaylistEntries = 120;

inline std::vector<std::string> sourceStatements() {
    std::vector<std::string> statements{
        "CREATE TABLE Album (AlbumId INTEGER NOT NULL PRIMARY KEY, Title VARCHAR(80) NOT NULL)",
        "CREATE TABLE Track (TrackId INTEGER NOT NULL PRIMARY KEY, AlbumId INTEGER NOT NULL, Name VARCHAR(80))",
        "CREATE TABLE PlaylistTrack (PlaylistId INTEGER NOT NULL, TrackId INTEGER NOT NULL, "
        "PRIMARY KEY (PlaylistId, TrackId))",
        "CREATE INDEX IFK_TrackAlbumId ON Track (AlbumId)",
        "CREATE INDEX IFK_PlaylistTrackTrackId ON PlaylistTrack (TrackId)",
        "CREATE UNIQUE INDEX UX_AlbumTitle ON Album (Title)",
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kTracks) +
            ") INSERT INTO Track SELECT i, 1 + i % " + std::to_string(kAlbums) + ", 'Track ' || i FROM n",
        "INSERT INTO Album SELECT DISTINCT AlbumId, 'Album ' || AlbumId FROM Track",
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kPlaylistEntries) +
            ") INSERT INTO PlaylistTrack SELECT 1 + i % 3, i * 7 FROM n",
    };
    return statements;
}

// The table Big (id, name) of 300,000 rows.
inline std::vector<std::string> bigTableStatements() {
    return {"CREATE TABLE Big (id INTEGER, name TEXT)",
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
            "WHERE i < 300000) INSERT INTO Big SELECT i, 'name ' || i FROM n"};
}

// Five copies of Big, "Copy1" to "Copy5", from the alias "big" into the alias "tgt".
inline void planFiveCopiesOfBig(EngineRunner& engine, CopyDatabase& plan) {
    plan.srcAlias = "big";
    plan.tgtAlias = "tgt";
    for (int i = 1; i <= 5; ++i) {
        auto table = std::make_shared<CopyTable>();
        table->Init(engine, plan, "Big", false, true);
        table->name = "Copy" + std::to_string(i);
        plan.CopyTables.Add(table, table->name);
    }
}

// The label lines of a run in order ("task: ..." and "action: ..."); onTask, when set, sees
// each task line as the run sets it.
class RecordedLabels : public CopyProgressLabels {
public:
    void SetProgressTask(const std::string& text) override {
        lines.push_back("task: " + text);
        if (onTask) onTask(text);
    }
    void SetProgressAction(const std::string& text) override { lines.push_back("action: " + text); }

    std::vector<std::string> lines;
    std::function<void(const std::string&)> onTask;
};

}  // namespace tarnwick::testing::copy_source
