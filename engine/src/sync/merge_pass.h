#pragma once
// The walk that classifies the rows of a pair: both sides in the same key order, side by side
// as in the merge step of a merge sort. A row whose key only one side has is one-sided; two
// rows of one key are a pair, equal or differing outside the key. Each row goes into the
// classification tables of its class that the mask asks for, through one buffer per table.
// Each side must come strictly in key order: a row out of order or a key given twice stops
// the walk with an error, since such a stream could pair rows wrongly.

#include "sync/class_tables.h"
#include "sync/classification_buffer.h"
#include "sync/side_reading.h"

#include "ado/row_loader.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

namespace zelk {

enum class RowClass { SourceExtra, TargetExtra, SourceLike, TargetLike, SourceUnlike, TargetUnlike, TargetCommon };

// Where the walk puts the rows it classifies.
class ClassifiedRows {
public:
    virtual ~ClassifiedRows() = default;
    // Called once before the first row, with the fields of each side's rows.
    virtual void Open(const std::vector<ado::FieldInfo>& sourceFields, const std::vector<ado::FieldInfo>& targetFields,
                      const ParsedSyncPair& pair) = 0;
    // The side's current row, of that class (its values are read only when they are kept).
    virtual void RouteRow(RowClass rowClass, const SideRows& rows) = 0;
    // Called once after the last row.
    virtual void Dump() = 0;
    // Called at the end: clear after a failure.
    virtual void Release(bool clear) noexcept = 0;
};

// Told each time the walk has committed a further part of the differing source rows to their
// table (kSourceUnlikeAll), with the rows the table holds then, so that they can be written
// while the walk goes on; and once more when it has committed its last row, before the tables
// are checked (their check waits until the native library's connection sees every row, which
// it may not while it still reads an earlier part).
struct UnlikeRowsWatch {
    std::int64_t partRows = 0;  // the rows of a part
    std::function<void(std::int64_t)> committed;
    std::function<void(std::int64_t)> walkCommitted;
};

// One buffer per table of the mask.
class ClassBuffers final : public ClassifiedRows {
public:
    ClassBuffers(StatementRunner& runner, ClassTableMask mask, const UnlikeRowsWatch* watch = nullptr)
        : runner_(runner), mask_(mask), watch_(watch), writes_(runner) {}

    // Creates the tables of the mask: source tables with the fields of the source's rows,
    // target tables with the target's; key tables with the key positions of the pair.
    void Open(const std::vector<ado::FieldInfo>& sourceFields, const std::vector<ado::FieldInfo>& targetFields,
              const ParsedSyncPair& pair) override;
    // Gives the side's current row to the buffer of each table that the class feeds and the
    // mask has.
    void RouteRow(RowClass rowClass, const SideRows& rows) override;
    void Dump() override;
    // Lets the buffers go; with clear, the tables of those still collecting are dropped.
    void Release(bool clear) noexcept override;

private:
    void commitFullPart();

    StatementRunner& runner_;
    ClassTableMask mask_;
    const UnlikeRowsWatch* watch_;
    std::int64_t watchedRows_ = 0;  // the differing rows told to the watch
    std::array<std::unique_ptr<TempTable>, kClassifiedBits.size()> buffers_;
    ScratchWriteGroup writes_;
};

// The rows of each class of the mask held as the results of a comparison: a client-side
// recordset per table of the mask, of the columns the table would have, filled in the walk's
// (key) order. A comparison reads each table back once, whole and in the order it was
// written, into such a recordset, so it keeps them here without the round trip through the
// application database. Only values already of their column's kind are held so: those come
// back from the table as they went in.
class ClassRecordsets final : public ClassifiedRows {
public:
    // Raised for a value that is not of its column's kind (a text in a number column of a
    // SQLite side, say) or does not fit its column: the application database's table keeps such
    // a value as it takes it, so the rows are classified into the tables instead.
    struct ValuesNeedTables : std::runtime_error {
        ValuesNeedTables() : std::runtime_error("The classified values need the classification tables.") {}
    };

    explicit ClassRecordsets(ClassTableMask mask) : mask_(mask) {}

    void Open(const std::vector<ado::FieldInfo>& sourceFields, const std::vector<ado::FieldInfo>& targetFields,
              const ParsedSyncPair& pair) override;
    void RouteRow(RowClass rowClass, const SideRows& rows) override;
    // Every row taken is in its recordset, which stands on its first row.
    void Dump() override;
    // With clear, the rows go.
    void Release(bool clear) noexcept override;

    // The rows of the table of the bit; null for a bit the mask lacks (or after a clear).
    std::shared_ptr<ado::Recordset> Rows(ClassTableBit bit) const;
    // As ClassTables::Counts counts the tables.
    ClassTableCounts Counts() const;

private:
    struct Held {
        std::shared_ptr<ado::Recordset> rows;
        std::vector<automation::VarType> kinds;  // of each column's values
        std::vector<std::size_t> positions;      // the row's value of each column
        // Packs each row's values as they are taken; the rows join the recordset at the end.
        std::unique_ptr<ado::RowLoader> loader;
        std::int64_t total = 0;
    };

    ClassTableMask mask_;
    std::array<Held, kClassifiedBits.size()> held_;
};

// Which side's value kind the keys are compared in: kConvertTarget compares both in the
// source's kinds, kConvertSource in the target's.
inline constexpr int kConvertTarget = 1;
inline constexpr int kConvertSource = 2;

// Walks both sides to their ends, handing each row to the classified rows; a failure releases
// them with clear and is raised again. comparesValues: whether a pair of rows of one key is
// told equal or differing (else every pair is "like").
void MergePass(ClassifiedRows& classified, SideRows& source, SideRows& target, const ParsedSyncPair& pair,
               bool comparesValues, int conversionSide);

// Walks both sides to their ends and fills the tables of the mask (each of them exists
// afterwards, empty when no row went into it), telling the watch, when there is one, of each
// full part of the differing source rows. On a failure (the watch's too) the tables of the
// buffers still collecting are dropped and the error is raised again. With `into`, the rows
// go there instead of into tables (the mask then only says whether pairs are compared).
void MergePass(StatementRunner& runner, SideRows& source, SideRows& target, const ParsedSyncPair& pair,
               ClassTableMask mask, int conversionSide, const UnlikeRowsWatch* watch = nullptr,
               ClassifiedRows* into = nullptr);

}  // namespace zelk
