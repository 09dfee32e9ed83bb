#pragma once
// Rows read from a database, kept compact until their values are used: each row is one record
// of a kind byte and the value's bytes per field, records written one after another into large
// blocks. A recordset of a million rows then takes a malloc per block instead of one per row,
// and about a third of the memory that Variants take.

#include "row_store.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace ado {

class PackedRows final : public LazyRowSource {
public:
    explicit PackedRows(std::size_t fieldCount);

    // Adds a row of fieldCount values and gives its record. Raises std::invalid_argument for a
    // row of another length and for an object reference (which has no bytes to keep), nothing
    // added.
    const void* append(const std::vector<automation::Variant>& values);

    // Adds a row value by value, without making Variants: beginRow, one put per field in
    // field order, endRow (std::invalid_argument unless the row has fieldCount values).
    void beginRow();
    void put(const automation::Variant& value);
    void putNull();
    void putBool(bool value);
    void putInteger(std::int16_t value);
    void putLong(std::int32_t value);
    void putLongLong(std::int64_t value);
    void putDouble(double value);
    void putDate(double serial);
    void putText(std::string_view text);
    void putBytes(std::string_view bytes);
    // Gives the row's record.
    const void* endRow();

    std::size_t size() const noexcept { return rows_; }
    std::size_t fieldCount() const noexcept { return fieldCount_; }

    // Calls action(record) for each row in the order they were added; a record is what
    // valuesOf and valueOf read through Row::lazyItem.
    template <typename Action>
    void forEachRecord(Action&& action) const {
        for (const Block& block : blocks_) {
            for (const std::byte* at = block.bytes.get(); at < block.bytes.get() + block.used;) {
                action(static_cast<const void*>(at));
                at = skipRecord(at);
            }
        }
    }

    std::vector<automation::Variant> valuesOf(const Row& row) const override;
    automation::Variant valueOf(const Row& row, std::size_t field) const override;

    // The values of one record, and one of them (std::out_of_range past the last field).
    std::vector<automation::Variant> values(const void* record) const;
    automation::Variant value(const void* record, std::size_t field) const;

private:
    struct Block {
        std::unique_ptr<std::byte[]> bytes;
        std::size_t size = 0;
        std::size_t used = 0;
    };

    // Room for bytes more of the row being added, which is written in place after the last
    // block's used bytes (and moves to a new block when they do not fit).
    std::byte* grow(std::size_t bytes);
    void moveRecordToNewBlock(std::size_t needed);
    template <typename T>
    void putFixed(std::uint8_t kind, T value);
    void putVarying(std::uint8_t kind, std::string_view bytes);
    const std::byte* skipRecord(const std::byte* record) const;
    const std::byte* seek(const std::byte* record, std::size_t field) const;
    // seek for a field far into its record, kept apart so that the near ones take no more than
    // their walk.
    [[gnu::noinline]] const std::byte* seekFar(const std::byte* record, std::size_t field) const;

    std::size_t fieldCount_;
    std::size_t rows_ = 0;
    std::vector<Block> blocks_;
    // The bytes and values of the row being added.
    std::size_t recordBytes_ = 0;
    std::size_t recordValues_ = 0;
    // Tells this store's records from those of a store that once lived at the same address.
    std::uint64_t serial_;
};

// Rows of another recordset's packed rows, each value converted to the type of its field here
// as it is read (toFieldValue): a copy of a recordset into fields of other types without a
// value made for any row before it is read.
class ConvertedPackedRows final : public LazyRowSource {
public:
    ConvertedPackedRows(std::shared_ptr<const PackedRows> rows, std::vector<FieldInfo> fields)
        : LazyRowSource(true), rows_(std::move(rows)), fields_(std::move(fields)) {}

    const PackedRows& rows() const noexcept { return *rows_; }
    std::vector<automation::Variant> valuesOf(const Row& row) const override;
    automation::Variant valueOf(const Row& row, std::size_t field) const override;

private:
    std::shared_ptr<const PackedRows> rows_;
    std::vector<FieldInfo> fields_;
};

}  // namespace ado
