#pragma once
// The rows that a recordset and its clones share, in the order they were delivered.

#include "ado/field_info.h"
#include "automation/variant.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ado {

class Recordset;
struct Row;

// Where the values of rows read from a file come from until they are first used: opening a
// large file only checks its values and reads them into Variants row by row as they are needed.
class LazyRowSource {
public:
    explicit LazyRowSource(bool readsSingleValues = false) : readsSingleValues_(readsSingleValues) {}
    virtual ~LazyRowSource() = default;
    // The row's values; raises for a value that is not of its field's type.
    virtual std::vector<automation::Variant> valuesOf(const Row& row) const = 0;
    // A source that reads single values gives one without the rest of its row; from any
    // other, a row reads and keeps all its values.
    bool readsSingleValues() const noexcept { return readsSingleValues_; }
    virtual automation::Variant valueOf(const Row& row, std::size_t field) const { return valuesOf(row).at(field); }

private:
    bool readsSingleValues_;
};

class PackedRows;

struct Row {
    RecordStatus status = adRecUnmodified;
    std::uint32_t bookmark = 0;  // 32 bits keep a row in 40 bytes
    // The values as read, kept once a read row changes (null while it is unmodified or new).
    std::unique_ptr<std::vector<automation::Variant>> original;
    // Set while the values still wait in their source; the item is the source's own.
    mutable const LazyRowSource* lazySource = nullptr;
    const void* lazyItem = nullptr;

    const std::vector<automation::Variant>& values() const {
        if (lazySource) {
            held(lazySource->valuesOf(*this));
            lazySource = nullptr;
        }
        return values_ ? *values_ : noValues();
    }
    // One value; a row whose source reads single values keeps waiting in it.
    automation::Variant value(std::size_t field) const {
        if (lazySource && lazySource->readsSingleValues()) return lazySource->valueOf(*this, field);
        return values().at(field);
    }
    void setValues(std::vector<automation::Variant> values) {
        held(std::move(values));
        lazySource = nullptr;
    }
    // Takes the values and hands back the ones held, whose room the caller may fill again.
    void swapValues(std::vector<automation::Variant>& values) {
        if (!values_) values_ = std::make_unique<std::vector<automation::Variant>>();
        values_->swap(values);
        lazySource = nullptr;
    }
    bool isDeleted() const { return status == adRecDeleted; }
    const std::vector<automation::Variant>& originalValues() const { return original ? *original : values(); }

private:
    static const std::vector<automation::Variant>& noValues() {
        static const std::vector<automation::Variant> none;
        return none;
    }
    void held(std::vector<automation::Variant> values) const {
        if (values_)
            *values_ = std::move(values);
        else
            values_ = std::make_unique<std::vector<automation::Variant>>(std::move(values));
    }

    // Made when the row first holds values of its own: a row whose values wait in their source
    // (most rows read from a database) takes no room for them.
    mutable std::unique_ptr<std::vector<automation::Variant>> values_;
};

struct RowStore {
    std::vector<FieldInfo> fields;
    // Rows in delivery order, so in rising bookmark order; deleted rows stay until accepted.
    std::vector<Row*> rows;
    std::size_t nextBookmark = 1;
    // Raised whenever rows join or leave, so that each view knows to rebuild itself.
    std::uint64_t version = 1;
    std::vector<Recordset*> views;
    // How many rows are deleted and not yet accepted (a view without them needs no search).
    std::size_t deletedRows = 0;
    // The file that rows not yet used read their values from.
    std::shared_ptr<const LazyRowSource> lazySource;
    // The compact rows read from databases (or another recordset's, converted) that rows not
    // yet used read their values from.
    std::vector<std::shared_ptr<const LazyRowSource>> packedSources;

    // A new row at the end, with the next bookmark.
    Row& newRow(RecordStatus status);
    Row& add(std::vector<automation::Variant> values, RecordStatus status);
    // An unmodified row at the end whose values (of the field types) are kept packed with the
    // other rows loaded so; a row that holds an object reference keeps its Variants.
    Row& addLoaded(std::vector<automation::Variant> values);
    // Unmodified rows at the end for every row of `rows`, reading their values from it.
    void addPacked(std::shared_ptr<const PackedRows> rows);
    // An unmodified row at the end that reads its values from the item of the source, which
    // keepSource has kept.
    Row& addLazy(const LazyRowSource& source, const void* item);
    void keepSource(std::shared_ptr<const LazyRowSource> source) { packedSources.push_back(std::move(source)); }
    // Moves every row of the other store, with what its values wait in, to the end of this
    // empty one; the other is left without rows.
    void takeRows(RowStore& other);
    void markDeleted(Row& row);
    void erase(const Row* row);
    void clear();
    Row* find(std::size_t bookmark) const;
    // Reads every value that still waits in the file, and lets the file go.
    void readAllValues();

private:
    // Rows live in blocks whose room is reserved at once, so they never move; an erased row's
    // place is not reused.
    static constexpr std::size_t kBlockSize = 4096;
    std::vector<std::vector<Row>> blocks_;
    // Where addLoaded packs rows; also among packedSources.
    std::shared_ptr<PackedRows> loaded_;
};

}  // namespace ado
