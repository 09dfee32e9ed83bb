/*
 * Walks two key-ordered row streams in step, sorts their rows into classes by key and by value,
 * and hands them to a sink that keeps them. The walk compares the current keys of both sides,
 * routes the lower row as one-sided or both rows as a pair, and then advances the side or sides it
 * used. One sink writes the rows into database tables in grouped writes; the other packs them into
 * recordsets in memory. Either sink is opened before the first row, dumped after the last and then
 * released, and a failure at any point releases it with clear. Tables, buffers and recordsets are
 * all found by the position of their bit in kClassifiedBits.
 */
#include "sync/merge_pass.h"

#include "ado/recordset.h"
#include "sqltext/date_time_ranges.h"
#include "sync/key_comparison.h"
#include "zelk/engine_errors.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace zelk {
namespace {

using automation::Variant;

// One class can feed two tables: a SourceExtra row goes to kSourceExtraAll and to kSourceExtraKey.
// The arrays are static, so the returned span stays valid after the call.
std::span<const ClassTableBit> bitsFedBy(RowClass rowClass) {
    static constexpr ClassTableBit sourceExtra[] = {kSourceExtraAll, kSourceExtraKey};
    static constexpr ClassTableBit targetExtra[] = {kTargetExtraKey};
    static constexpr ClassTableBit sourceUnlike[] = {kSourceUnlikeAll};
    static constexpr ClassTableBit targetUnlike[] = {kTargetUnlikeAll, kTargetUnlikeKey};
    static constexpr ClassTableBit sourceLike[] = {kSourceLikeKey};
    static constexpr ClassTableBit targetLike[] = {kTargetLikeKey};
    static constexpr ClassTableBit targetCommon[] = {kTargetCommonKey};
    switch (rowClass) {
    case RowClass::SourceExtra: return sourceExtra;
    case RowClass::TargetExtra: return targetExtra;
    case RowClass::SourceUnlike: return sourceUnlike;
    case RowClass::TargetUnlike: return targetUnlike;
    case RowClass::SourceLike: return sourceLike;
    case RowClass::TargetLike: return targetLike;
    case RowClass::TargetCommon: return targetCommon;
    }
    return {};
}

// A bit missing from kClassifiedBits would give the array's size, one past the last slot, so each
// bit that bitsFedBy names must be listed there too.
std::size_t slotOf(ClassTableBit bit) {
    return static_cast<std::size_t>(std::find(kClassifiedBits.begin(), kClassifiedBits.end(), bit) -
                                    kClassifiedBits.begin());
}

// Must agree with bitsFedBy: a table fed by a source class but missing here would be opened with
// the target's fields and then given the source's values.
bool holdsSourceRows(ClassTableBit bit) {
    return bit == kSourceExtraAll || bit == kSourceExtraKey || bit == kSourceUnlikeAll || bit == kSourceLikeKey;
}

// The tables not named here take only the key columns.
bool holdsAllColumns(ClassTableBit bit) {
    return bit == kSourceExtraAll || bit == kSourceUnlikeAll || bit == kTargetUnlikeAll;
}

// The range of the whole numbers of a kind; none for any other kind.
std::optional<std::pair<std::int64_t, std::int64_t>> wholeRange(automation::VarType kind) {
    switch (kind) {
    case automation::VarType::Byte: return std::pair<std::int64_t, std::int64_t>{0, 255};
    case automation::VarType::Integer: return std::pair<std::int64_t, std::int64_t>{INT16_MIN, INT16_MAX};
    case automation::VarType::Long: return std::pair<std::int64_t, std::int64_t>{INT32_MIN, INT32_MAX};
    case automation::VarType::LongLong: return std::pair<std::int64_t, std::int64_t>{INT64_MIN, INT64_MAX};
    default: return std::nullopt;
    }
}

// Whether a column whose values are of the kind keeps the value as it is: a value of the kind,
// or a whole number within the kind's range. A column of any kind (Empty) keeps none here.
bool holdsAsItIs(automation::VarType kind, const Variant& value) {
    // Null is tested first, so even a column of kind Empty keeps it.
    if (value.isNull()) return true;
    if (kind == automation::VarType::Empty) return false;
    if (value.type() == kind) return true;
    const auto range = wholeRange(kind);
    // Both kinds must be whole-number kinds: a Double of 5.0 is not kept by a Long column,
    // although the number itself would fit.
    if (!range || !wholeRange(value.type())) return false;
    const std::int64_t number = value.toInt64();
    // For a Byte column a Long of 200 is kept, while 300 is above 255 and is refused.
    return number >= range->first && number <= range->second;
}

// Positions come in the pair's column order, which is also the order in which key parts are
// compared. An index into this list is the key number that holdsMomentTexts takes.
std::vector<std::size_t> keyPositions(const ParsedSyncPair& pair) {
    std::vector<std::size_t> keys;
    for (std::size_t i = 0; i < pair.columnCount(); ++i)
        if (pair.isKey(i)) keys.push_back(i);
    return keys;
}

using Key = std::vector<KeyValue>;

// Null parts are equal here: the order of the rows, not whether two keys match.
int compareKeys(const Key& a, const Key& b) {
    // The first part that differs decides: (1, 5) comes before (1, 7) by its second part. Both
    // keys must have the same number of parts.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (const int order = compare(a[i], b[i]); order != 0) return order;
    return 0;
}

bool holdsNull(const Key& key) {
    return std::any_of(key.begin(), key.end(), [](const KeyValue& part) { return part.isNull(); });
}

std::string keyText(const Key& key) {
    std::string text;
    for (const KeyValue& part : key) text += (text.empty() ? "" : ", ") + part.text();
    return "(" + text + ")";
}

// One side of the walk: its rows and the key of the current row, checked to follow the key
// of the row before it.
class WalkSide {
public:
    // The table name, key positions and kinds are kept by reference, so they must outlive the
    // walk. The first key is read here, if there is a row, because advance compares each new key
    // with the one before it.
    WalkSide(SideRows& rows, const std::string& table, const std::vector<std::size_t>& keys,
             const std::vector<KeyKind>& kinds)
        : rows_(rows), table_(table), keys_(keys), kinds_(kinds), key_(keys.size()), next_(keys.size()) {
        if (!rows_.atEnd()) readKey(key_);
    }

    bool atEnd() const { return rows_.atEnd(); }
    const Key& key() const { return key_; }
    const SideRows& rows() const { return rows_; }

    void advance() {
        rows_.advance();
        // At the end key_ still holds the last row's key, so callers test atEnd before they use
        // key().
        if (rows_.atEnd()) return;
        readKey(next_);
        // The two keys are neighbours in the stream: with 3, 5, 4 the step from 5 to 4 gives an
        // order above zero and stops the walk.
        const int order = compareKeys(key_, next_);
        if (order > 0)
            RaiseTextError("The rows of " + table_ + " do not come in the order of their keys: " + keyText(next_) +
                           " follows " + keyText(key_) +
                           ". The database orders these keys otherwise than the classification compares them, "
                           "so no row is classified.");
        // Equal keys that hold a Null are let through: they match no row of the other side, so
        // repeating them cannot pair rows wrongly.
        if (order == 0 && !holdsNull(next_))
            RaiseTextError(table_ + " holds the key " + keyText(next_) +
                           " more than once; rows can only be classified by a key that is unique.");
        // Swapping makes the new key current and leaves the old key's storage to be overwritten by
        // the next read.
        std::swap(key_, next_);
    }

private:
    void readKey(Key& key) const {
        for (std::size_t j = 0; j < keys_.size(); ++j) key[j] = KeyValue(rows_.value(keys_[j]), kinds_[j]);
    }

    SideRows& rows_;
    const std::string& table_;
    const std::vector<std::size_t>& keys_;
    const std::vector<KeyKind>& kinds_;
    Key key_;
    Key next_;
};

// Keys that hold Null never match: the source's row goes first.
int pairingOrder(const Key& source, const Key& target) {
    const int order = compareKeys(source, target);
    // With (Null) on both sides the comparison gives 0 and this turns it into -1: the source row
    // goes out as one-sided, and the target row waits to be compared with the next source key.
    return order == 0 && (holdsNull(source) || holdsNull(target)) ? -1 : order;
}

// A target row of the source row's moment is updated by the source's key: a text the target
// holds in a form that the key's condition cannot find (a zone of another offset, hour 24, a
// day past its month's end, two blanks) would be counted and never written. The run is refused
// before anything is written, naming the text.
void requireUpdatableKeys(const SideRows& source, const SideRows& target, const ParsedSyncPair& pair,
                          const std::vector<std::size_t>& keys) {
    for (std::size_t key = 0; key < keys.size(); ++key) {
        // Only key columns that the target keeps as date-time texts can hold one moment in several
        // written forms.
        if (!target.holdsMomentTexts(key)) continue;
        const Variant& sourceKey = source.value(keys[key]);
        const Variant& targetKey = target.value(keys[key]);
        if (sourceKey.isNull() || targetKey.isNull()) continue;
        const std::string targetText = SqliteKeyText(targetKey);
        // The range is built from the source's text, as that is the key an update would search by;
        // a target text inside it can be found and needs no error.
        if (sqltext::rangeFinds(sqltext::textRangeOf(SqliteKeyText(sourceKey)), targetText)) continue;
        RaiseTextError("The key '" + targetText + "' of " + pair.targetTable + " (column " +
                       pair.targetColumns[keys[key]] + ") is the moment of the key '" + SqliteKeyText(sourceKey) +
                       "' of " + pair.sourceTable +
                       " as SQLite reads them, written in a form by which an update cannot find it, so no row "
                       "is written.");
    }
}

// Values stored alike on both sides are equal without being converted and compared.
bool rowsDiffer(const SideRows& source, const SideRows& target, const ParsedSyncPair& pair) {
    // Key columns are skipped because the walk has already matched them. The stored-value test
    // stands before ValuesEqual so that the costlier comparison runs only when needed, and the
    // first difference ends the loop.
    for (std::size_t j = 0; j < pair.columnCount(); ++j)
        if (!pair.isKey(j) && !source.holdsSameStoredValue(j, target) && !ValuesEqual(source.value(j), target.value(j)))
            return true;
    return false;
}

}  // namespace

void ClassBuffers::Open(const std::vector<ado::FieldInfo>& sourceFields,
                        const std::vector<ado::FieldInfo>& targetFields, const ParsedSyncPair& pair) {
    const std::vector<std::size_t> keys = keyPositions(pair);
    for (const ClassTableBit bit : kClassifiedBits) {
        // The slot of a table outside the mask stays null, and the other methods take that as the
        // sign to skip it.
        if (!HasMaskBit(mask_, bit)) continue;
        auto& buffer = buffers_[slotOf(bit)];
        buffer = std::make_unique<TempTable>(runner_);
        // Tables of all columns are given an empty position list, the others the key positions.
        buffer->Initialize(holdsSourceRows(bit) ? sourceFields : targetFields, ClassTableName(bit, pair),
                           holdsAllColumns(bit) ? std::vector<std::size_t>{} : keys);
    }
}

void ClassBuffers::RouteRow(RowClass rowClass, const SideRows& rows) {
    bool taken = false;
    for (const ClassTableBit bit : bitsFedBy(rowClass)) {
        auto& buffer = buffers_[slotOf(bit)];
        if (!buffer) continue;
        // Begin stands before every write to a buffer, here and before each flush, so that the
        // rows fall inside a write group.
        writes_.Begin();
        buffer->CopyOneRow(rows.values());
        taken = true;
    }
    // The row is counted once for the write group, even when it was copied into two tables.
    if (taken) writes_.RowTaken();
    // Only SourceUnlike rows feed the watched table, so no other class can fill a part.
    if (watch_ && rowClass == RowClass::SourceUnlike) commitFullPart();
}

void ClassBuffers::commitFullPart() {
    const auto& unlike = buffers_[slotOf(kSourceUnlikeAll)];
    // With partRows at 1000 and 2000 rows already told, nothing happens at a total of 2999, and
    // 3000 commits the next part. Without the table in the mask there is nothing to tell.
    if (!unlike || unlike->total() - watchedRows_ < watch_->partRows) return;
    writes_.Begin();
    // The flush must come before the commit, or rows still in the buffer would be missing from the
    // part that the watch is told of.
    unlike->Flush();
    writes_.Commit();
    watchedRows_ = unlike->total();
    // The watch is called last, once the rows are committed. An error it raises passes through
    // RouteRow to the walk, which then releases the buffers with clear.
    watch_->committed(watchedRows_);
}

// Every row committed before the tables are checked: the native library's connection counts
// them too.
void ClassBuffers::Dump() {
    for (auto& buffer : buffers_)
        if (buffer) {
            // All buffers are flushed under one commit before the first of them is dumped, hence
            // the two separate loops.
            writes_.Begin();
            buffer->Flush();
        }
    writes_.Commit();
    const auto& unlike = buffers_[slotOf(kSourceUnlikeAll)];
    if (watch_ && watch_->walkCommitted && unlike) watch_->walkCommitted(unlike->total());
    for (auto& buffer : buffers_)
        if (buffer) buffer->Dump();
}

void ClassBuffers::Release(bool clear) noexcept {
    // The write group is given up before any table is cleared. On the successful path Dump has
    // already committed, so no classified row depends on the group by then.
    writes_.Abandon();
    for (auto& buffer : buffers_) {
        if (buffer && clear) {
            try {
                buffer->Clear();
            } catch (...) {
                // a table that cannot be dropped goes with the next classification
            }
        }
        buffer.reset();
    }
}

void ClassRecordsets::Open(const std::vector<ado::FieldInfo>& sourceFields,
                           const std::vector<ado::FieldInfo>& targetFields, const ParsedSyncPair& pair) {
    const std::vector<std::size_t> keys = keyPositions(pair);
    for (const ClassTableBit bit : kClassifiedBits) {
        if (!HasMaskBit(mask_, bit)) continue;
        const std::vector<ado::FieldInfo>& fields = holdsSourceRows(bit) ? sourceFields : targetFields;
        Held& held = held_[slotOf(bit)];
        if (holdsAllColumns(bit)) {
            // RouteRow reads values through positions alone, so a table of all columns needs the
            // full list 0, 1, 2 and so on; an empty list would copy nothing.
            held.positions.resize(fields.size());
            for (std::size_t i = 0; i < fields.size(); ++i) held.positions[i] = i;
        } else {
            held.positions = keys;
        }
        held.rows = ClassTableShape(fields, held.positions);
        // a column of any kind (VarType::Empty) takes no value here
        for (const std::size_t position : held.positions)
            held.kinds.push_back(ado::valueKindOf(fields.at(position).type));
        // The loader works on the recordset it is given, so the recordset has to exist first and
        // go last.
        held.loader = std::make_unique<ado::RowLoader>(*held.rows);
    }
}

void ClassRecordsets::RouteRow(RowClass rowClass, const SideRows& rows) {
    for (const ClassTableBit bit : bitsFedBy(rowClass)) {
        Held& held = held_[slotOf(bit)];
        if (!held.rows) continue;
        const std::vector<Variant>& values = rows.values();
        try {
            for (std::size_t i = 0; i < held.positions.size(); ++i) {
                const Variant& value = values.at(held.positions[i]);
                // One value that does not fit ends the whole walk, not just this row: the error
                // reaches MergePass, which releases everything held with clear and raises it
                // again.
                if (!holdsAsItIs(held.kinds[i], value)) throw ValuesNeedTables();
                held.loader->put(value);
            }
            held.loader->endRow();
        } catch (const ValuesNeedTables&) {
            throw;
        } catch (const std::exception&) {  // a text or bytes longer than the column, say
            // Failures of the loader are turned into the same type, so a caller has a single error
            // to catch for rows that cannot be held here.
            throw ValuesNeedTables();
        }
        ++held.total;
    }
}

void ClassRecordsets::Dump() {
    for (Held& held : held_) {
        if (!held.rows) continue;
        // The packed rows join the recordset only here, so the move to the first row has to
        // follow. An empty recordset has no first row to stand on.
        held.loader->finish();
        if (held.total > 0) held.rows->moveFirst();
    }
}

void ClassRecordsets::Release(bool clear) noexcept {
    for (Held& held : held_) {
        held.loader.reset();  // before the recordset it loads into
        // Without clear only the loader goes; the recordset and total stay, so that Rows and
        // Counts still answer after the walk.
        if (clear) held = Held{};
    }
}

// The pointer is shared, so a caller can keep the rows after this object is gone.
std::shared_ptr<ado::Recordset> ClassRecordsets::Rows(ClassTableBit bit) const { return held_[slotOf(bit)].rows; }

ClassTableCounts ClassRecordsets::Counts() const {
    return CountClassRows(mask_, [&](ClassTableBit bit) { return held_[slotOf(bit)].total; });
}

void MergePass(ClassifiedRows& classified, SideRows& source, SideRows& target, const ParsedSyncPair& pair,
               bool comparesValues, int conversionSide) {
    try {
        // Opened inside the try, so that a failure halfway through creating the tables also
        // releases those already made.
        classified.Open(source.fields(), target.fields(), pair);
        const std::vector<std::size_t> keys = keyPositions(pair);
        const auto& decidingFields = conversionSide == kConvertTarget ? source.fields() : target.fields();
        std::vector<KeyKind> kinds;
        for (std::size_t key = 0; key < keys.size(); ++key) {
            // date-times kept as texts on either side are compared as the moments SQLite reads
            const bool momentTexts = source.holdsMomentTexts(key) || target.holdsMomentTexts(key);
            // If either side keeps the key as texts, both sides get Date as the base kind; kindsOf
            // then changes it to SqliteDate for the text side alone. A SQLite source against a
            // true date column is thus read as SqliteDate and Date.
            kinds.push_back(momentTexts ? KeyKind::Date : KeyKindOfType(decidingFields.at(keys[key]).type));
        }

        // a side that keeps date-times as texts reads every value of such a key as SQLite does
        const auto kindsOf = [&](const SideRows& rows) {
            std::vector<KeyKind> side = kinds;
            for (std::size_t key = 0; key < side.size(); ++key)
                if (rows.holdsMomentTexts(key)) side[key] = KeyKind::SqliteDate;
            return side;
        };
        // These need names of their own because each WalkSide refers to its kinds until the walk
        // ends.
        const std::vector<KeyKind> sourceKinds = kindsOf(source), targetKinds = kindsOf(target);
        WalkSide s(source, pair.sourceTable, keys, sourceKinds);
        WalkSide t(target, pair.targetTable, keys, targetKinds);
        while (!s.atEnd() && !t.atEnd()) {
            // Source keys 1, 2, 4 against target keys 2, 3, 4 give 1 as SourceExtra, 2 as a pair,
            // 3 as TargetExtra and 4 as a pair.
            const int order = pairingOrder(s.key(), t.key());
            if (order < 0) {
                classified.RouteRow(RowClass::SourceExtra, s.rows());
                s.advance();
            } else if (order > 0) {
                classified.RouteRow(RowClass::TargetExtra, t.rows());
                t.advance();
            } else {
                const bool differs = comparesValues && rowsDiffer(s.rows(), t.rows(), pair);
                // Checked before the pair is routed, and only for differing pairs, since equal
                // ones need no update.
                if (differs) requireUpdatableKeys(s.rows(), t.rows(), pair, keys);
                // Every pair feeds TargetCommon, whether its values differ or not. All routing
                // comes before the two advances, because rows() shows just the current row.
                classified.RouteRow(RowClass::TargetCommon, t.rows());
                classified.RouteRow(differs ? RowClass::SourceUnlike : RowClass::SourceLike, s.rows());
                classified.RouteRow(differs ? RowClass::TargetUnlike : RowClass::TargetLike, t.rows());
                s.advance();
                t.advance();
            }
        }
        // At most one of these two loops has rows left; with one side at its end, no key remains
        // that could match them.
        for (; !s.atEnd(); s.advance()) classified.RouteRow(RowClass::SourceExtra, s.rows());
        for (; !t.atEnd(); t.advance()) classified.RouteRow(RowClass::TargetExtra, t.rows());
        classified.Dump();
        classified.Release(false);
    } catch (...) {  // any failure is raised again after this
        // Cleared before the error is raised again, so a caller does not find half-filled results.
        classified.Release(true);
        ReRaiseError();
    }
}

void MergePass(StatementRunner& runner, SideRows& source, SideRows& target, const ParsedSyncPair& pair,
               ClassTableMask mask, int conversionSide, const UnlikeRowsWatch* watch, ClassifiedRows* into) {
    // Comparing values is skipped when the mask asks only for one-sided or common rows. Pairs are
    // then routed as like, and since the mask lacks the like tables, those rows go nowhere.
    const bool comparesValues =
        (mask & (kSourceUnlikeAll | kTargetUnlikeAll | kTargetUnlikeKey | kSourceLikeKey | kTargetLikeKey)) != 0;
    // With a sink given, neither the runner nor the watch is used.
    if (into) {
        MergePass(*into, source, target, pair, comparesValues, conversionSide);
        return;
    }
    ClassBuffers buffers(runner, mask, watch);
    MergePass(buffers, source, target, pair, comparesValues, conversionSide);
}

}  // namespace zelk
