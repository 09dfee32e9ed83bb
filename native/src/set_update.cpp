#include "set_update.h"

#include <sqlext.h>

#include <algorithm>

#include "db_connection.h"
#include "multi_row_insert.h"
#include "query_object.h"
#include "sqltext/date_time_ranges.h"
#include "transfer_roads.h"
#include "vumo_error.h"

namespace vumo {
namespace {

constexpr const char* kStagingName = "tarnwick_update_rows";
// PostgreSQL keeps the rows that each set's clearing deletes until a vacuum, which never comes
// to a temporary table: the clearing, statistics and join of every later set would walk all
// the sets before them. Once this many rows went through the table, it is emptied by TRUNCATE
// instead, which costs several DELETEs of a set (new files for the table and its index).
constexpr int64_t kRowsBeforeTruncate = 10000;
// The places of a key's own text and of its moment's text among sqltext::boundRangeTexts.
constexpr int kOwnText = 0;
constexpr int kMomentText = 3;

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

// "t.column = s.column" for each column, joined by the separator; SET columns of PostgreSQL
// and SQLite are not qualified.
std::string pairs(const std::vector<std::string>& columns, const std::string& separator, bool qualifyTarget) {
    std::vector<std::string> parts;
    for (const std::string& column : columns) parts.push_back((qualifyTarget ? "t." : "") + column + " = s." + column);
    return joined(parts, separator);
}

// A statement run by itself, its failure raised (-5).
void run(DbConnection& destination, const std::string& text) { destination.newStatement()->execDirectPlain(text); }

}  // namespace

std::unique_ptr<StagingTable> StagingTable::make(DbConnection& destination, const PlainUpdate& update,
                                                 MomentKeys& momentKeys) {
    if (!destination.isPostgresDriver() && !destination.isMariaDbDriver() && !destination.isSqliteDriver())
        return nullptr;
    auto staging = std::make_unique<StagingTable>(destination, update, momentKeys);
    try {
        run(destination, staging->dropStatement());
        run(destination, staging->createStatement());
        run(destination, staging->keyIndexStatement());
    } catch (const VumoError&) {
        // No staging table: the updates go by their own road, and the refusal is no failure.
        destination.setErrorText({});
        return nullptr;
    }
    staging->made_ = true;
    return staging;
}

StagingTable::StagingTable(DbConnection& destination, PlainUpdate update, MomentKeys& momentKeys)
    : destination_(destination), update_(std::move(update)), momentKeys_(momentKeys) {}

StagingTable::~StagingTable() {
    if (!made_) return;
    try {
        const std::string kept = destination_.errorText();
        run(destination_, dropStatement());
        destination_.setErrorText(kept);
    } catch (...) {
        // The table belongs to the session and goes with it; the next one replaces it.
    }
}

std::string StagingTable::name() const {
    if (destination_.isPostgresDriver()) return std::string("pg_temp.") + kStagingName;
    if (destination_.isSqliteDriver()) return std::string("temp.") + kStagingName;
    return kStagingName;
}

// Only the session's own temporary table is ever dropped, never a table of that name.
std::string StagingTable::dropStatement() const {
    if (destination_.isMariaDbDriver()) return std::string("DROP TEMPORARY TABLE IF EXISTS ") + kStagingName;
    return "DROP TABLE IF EXISTS " + name();
}

std::string StagingTable::stagedKey(size_t key, int bound) const {
    if (!momentKeys_.isRanged(update_.setColumns.size() + key)) return update_.keyColumns[key];
    return "tw_key" + std::to_string(key) + "_" + std::to_string(bound);
}

// The columns take the target's own types, so that a row set compares and converts as the
// single UPDATE would; the texts of a ranged key's range, in the key's place, are texts.
std::string StagingTable::createStatement() const {
    std::vector<std::string> items = update_.setColumns;
    for (size_t key = 0; key < update_.keyColumns.size(); ++key) {
        if (!momentKeys_.isRanged(update_.setColumns.size() + key)) {
            items.push_back(update_.keyColumns[key]);
            continue;
        }
        for (size_t bound = 0; bound < sqltext::kBoundRangeTexts; ++bound)
            items.push_back("'' AS " + stagedKey(key, static_cast<int>(bound)));
    }
    const std::string select = "SELECT " + joined(items, ", ") + " FROM " + update_.table + " WHERE 1 = 0";
    if (destination_.isSqliteDriver()) return std::string("CREATE TEMP TABLE ") + kStagingName + " AS " + select;
    return std::string("CREATE TEMPORARY TABLE ") + kStagingName + " AS " + select;
}

// A row set that names a key twice (as the destination compares keys) is refused at staging
// and goes row by row, where the later row wins as it would alone.
std::string StagingTable::keyIndexStatement() const {
    const std::string index = std::string(kStagingName) + "_key";
    const std::string qualified = destination_.isSqliteDriver() ? "temp." + index : index;
    std::vector<std::string> keys;
    for (size_t key = 0; key < update_.keyColumns.size(); ++key) {
        if (!momentKeys_.isRanged(update_.setColumns.size() + key)) {
            keys.push_back(update_.keyColumns[key]);
            continue;
        }
        // a date-time key is its moment (texts of one moment name one key); any other text itself
        keys.push_back("coalesce(nullif(" + stagedKey(key, kMomentText) + ", ''), " + stagedKey(key, kOwnText) + ")");
    }
    return "CREATE UNIQUE INDEX " + qualified + " ON " + kStagingName + " (" + joined(keys, ", ") + ")";
}

// "t.k = s.k" for each key; the range of t.k by its staged texts for a ranged key.
std::string StagingTable::keyConditions() const {
    std::vector<std::string> conditions;
    for (size_t key = 0; key < update_.keyColumns.size(); ++key) {
        const std::string target = "t." + update_.keyColumns[key];
        if (!momentKeys_.isRanged(update_.setColumns.size() + key)) {
            conditions.push_back(target + " = s." + update_.keyColumns[key]);
            continue;
        }
        sqltext::RangeExpressions staged;
        for (size_t bound = 0; bound < staged.size(); ++bound)
            staged[bound] = "s." + stagedKey(key, static_cast<int>(bound));
        conditions.push_back(sqltext::dateTimeRangeCondition(target, staged));
    }
    return joined(conditions, " AND ");
}

std::string StagingTable::applyStatement() const {
    const std::string keys = keyConditions();
    if (destination_.isMariaDbDriver())
        return "UPDATE " + update_.table + " AS t JOIN " + name() + " AS s ON " + keys + " SET " +
               pairs(update_.setColumns, ", ", true);
    return "UPDATE " + update_.table + " AS t SET " + pairs(update_.setColumns, ", ", false) + " FROM " + name() +
           " AS s WHERE " + keys;
}

std::unique_ptr<SetUpdate> SetUpdate::prepare(StagingTable& staging, std::vector<ColumnDescription> descriptions,
                                              int32_t rows) {
    const size_t columns = staging.update().setColumns.size() + staging.update().keyColumns.size();
    if (descriptions.size() != columns) return nullptr;
    auto update = std::make_unique<SetUpdate>(staging, std::move(descriptions), rows);
    try {
        update->prepareStatements();
    } catch (const VumoError&) {
        staging.destination().setErrorText({});
        return nullptr;
    }
    if (!update->multiRow_ && !update->arrayInsert_) return nullptr;
    return update;
}

namespace {

// One description per staged column: the marker's own, a text for a text of a range.
std::vector<ColumnDescription> stagedDescriptions(const MomentKeys& momentKeys,
                                                  std::vector<ColumnDescription> descriptions) {
    if (!momentKeys.any()) return descriptions;
    std::vector<ColumnDescription> staged;
    for (const MomentKeys::Marker& marker : momentKeys.markers())
        staged.push_back(marker.bound == MomentKeys::kWhole ? descriptions[marker.value]
                                                            : MomentKeys::textDescription(marker.bound));
    return staged;
}

}  // namespace

SetUpdate::SetUpdate(StagingTable& staging, std::vector<ColumnDescription> descriptions, int32_t rows)
    : staging_(staging),
      descriptions_(stagedDescriptions(staging.momentKeys(), std::move(descriptions))),
      rows_(rows),
      arrayStatuses_(static_cast<size_t>(rows), SQL_PARAM_UNUSED) {}

SetUpdate::~SetUpdate() = default;

class SetUpdate::StagedBuffers {
public:
    StagedBuffers(SetUpdate& update, std::vector<ColumnBuffer>& values)
        : update_(update), values_(values), momentKeys_(update.staging_.momentKeys()) {
        if (!momentKeys_.any()) return;
        std::vector<ColumnBuffer>& slots = update_.stagedSlots_;
        while (slots.size() < momentKeys_.markers().size()) slots.emplace_back(1, 1, SQL_VARCHAR);
        swapAll();
    }
    ~StagedBuffers() {
        if (momentKeys_.any()) swapAll();
    }
    StagedBuffers(const StagedBuffers&) = delete;
    StagedBuffers& operator=(const StagedBuffers&) = delete;

    std::vector<ColumnBuffer>& buffers() const { return momentKeys_.any() ? update_.stagedSlots_ : values_; }

private:
    // The storage changes hands, not places: what the source and the statements bound stays.
    void swapAll() {
        const std::vector<MomentKeys::Marker>& markers = momentKeys_.markers();
        for (size_t m = 0; m < markers.size(); ++m) {
            const MomentKeys::Marker& marker = markers[m];
            std::swap(update_.stagedSlots_[m], marker.bound == MomentKeys::kWhole
                                                   ? values_[marker.value]
                                                   : momentKeys_.texts(marker.value, marker.bound));
        }
    }

    SetUpdate& update_;
    std::vector<ColumnBuffer>& values_;
    MomentKeys& momentKeys_;
};

void SetUpdate::prepareStatements() {
    DbConnection& destination = staging_.destination();
    PlainInsert insert;
    insert.table = staging_.name();
    insert.markers = descriptions_.size();
    insert.head = "INSERT INTO " + insert.table + " VALUES ";
    insert.row = "(" + joined(std::vector<std::string>(descriptions_.size(), "?"), ", ") + ")";
    if (prefersMultiRowInsert(destination))
        multiRow_ = MultiRowInsert::prepare(destination, insert, descriptions_, rows_);
    if (!multiRow_ && destination.bindsBinaryParameterArraysWhole()) {
        arrayInsert_ = destination.newStatement();
        arrayInsert_->setParamArrayMode(rows_, arrayStatuses_.data(), &processed_);
        arrayInsert_->prepare(insert.withRows(1));
    }
    clear_ = destination.newStatement();
    clear_->prepare("DELETE FROM " + staging_.name());
    if (destination.isPostgresDriver()) {
        truncate_ = destination.newStatement();
        truncate_->prepare("TRUNCATE " + staging_.name());
    }
    apply_ = destination.newStatement();
    apply_->prepare(staging_.applyStatement());
}

void SetUpdate::stageByArray(std::vector<ColumnBuffer>& buffers, int32_t rows) {
    last_ = arrayInsert_.get();
    if (!timestampTexts_) timestampTexts_.emplace(staging_.destination(), buffers, rows_);
    const bool asTexts = timestampTexts_->fill(buffers, rows);
    if (!arrayBound_.matches(buffers) || asTexts != stampsAsTexts_) {
        for (size_t i = 0; i < buffers.size(); ++i)
            arrayInsert_->bindInputParameter(static_cast<SQLUSMALLINT>(i + 1),
                                             timestampTexts_->bound(buffers, i, asTexts), descriptions_[i]);
        arrayBound_.remember(buffers);
        stampsAsTexts_ = asTexts;
    }
    arrayInsert_->check(SQLSetStmtAttr(arrayInsert_->handle(), SQL_ATTR_PARAMSET_SIZE,
                                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(rows)), 0),
                        "SQLSetStmtAttr");
    std::fill(arrayStatuses_.begin(), arrayStatuses_.end(), SQL_PARAM_UNUSED);
    arrayInsert_->check(SQLExecute(arrayInsert_->handle()), "SQLExecute");
    const auto refused = [](SQLUSMALLINT status) { return status == SQL_PARAM_ERROR; };
    if (std::any_of(arrayStatuses_.begin(), arrayStatuses_.begin() + rows, refused)) raiseError(ErrorCode::SqlError);
}

void SetUpdate::clearStaged(bool truncating) {
    QueryObject& clear = truncating ? *truncate_ : *clear_;
    last_ = &clear;
    clear.check(SQLExecute(clear.handle()), "SQLExecute");
}

void SetUpdate::stage(std::vector<ColumnBuffer>& values, int32_t rows) {
    const StagedBuffers staged(*this, values);
    std::vector<ColumnBuffer>& buffers = staged.buffers();
    if (!multiRow_) return stageByArray(buffers, rows);
    int64_t count = 0;
    const bool written = multiRow_->write(buffers, rows, count);
    last_ = multiRow_->lastStatement();
    if (!written) raiseError(ErrorCode::SqlError);
}

// PostgreSQL plans the joined UPDATE by what it knows of the staged rows: without it, each
// row set's update scans the whole target. Each set is looked at again: with the key range of
// an earlier set, the planner takes a merge join that walks the target's key index from its
// start up to the set's keys, which grows with every set of a long transfer.
void SetUpdate::describeStagedRows() {
    if (!staging_.destination().isPostgresDriver()) return;
    if (!analyze_) {
        analyze_ = staging_.destination().newStatement();
        analyze_->prepare("ANALYZE " + staging_.name());
    }
    last_ = analyze_.get();
    analyze_->check(SQLExecute(analyze_->handle()), "SQLExecute");
}

bool SetUpdate::write(std::vector<ColumnBuffer>& buffers, int32_t rows, int64_t& affected) {
    return beginSets() && addSet(buffers, rows) && applySets(affected);
}

bool SetUpdate::beginSets() {
    // A refused set undoes its TRUNCATE, and the next set empties the table that way again.
    truncating_ = truncate_ && rowsSinceEmptied_ >= kRowsBeforeTruncate;
    staged_ = 0;
    try {
        clearStaged(truncating_);
    } catch (const VumoError&) {
        return false;
    }
    return true;
}

bool SetUpdate::addSet(std::vector<ColumnBuffer>& buffers, int32_t rows) {
    rowsSinceEmptied_ += rows;
    staged_ += rows;
    try {
        stage(buffers, rows);
    } catch (const VumoError&) {
        return false;
    }
    return true;
}

bool SetUpdate::applySets(int64_t& affected) {
    try {
        describeStagedRows();
        last_ = apply_.get();
        apply_->check(SQLExecute(apply_->handle()), "SQLExecute");
    } catch (const VumoError&) {
        return false;
    }
    if (truncating_) rowsSinceEmptied_ = staged_;
    SQLLEN count = 0;
    apply_->check(SQLRowCount(apply_->handle(), &count), "SQLRowCount");
    affected += std::max<SQLLEN>(count, 0);
    return true;
}

}  // namespace vumo
