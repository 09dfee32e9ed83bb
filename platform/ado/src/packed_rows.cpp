/*
 * Writes rows as tagged bytes into large blocks and turns them back into Variants when they are
 * read. A row is built in place behind the last block's used bytes: beginRow, one put per field,
 * then endRow, which alone counts the row and hands out its address. That address is the record
 * later passed to the readers, and it stays good because finished records never move. Fields have
 * no index, so a reader walks from value to value by their sizes; for far fields a position kept
 * per thread shortens the walk.
 */
#include "packed_rows.h"

#include "field_value.h"

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <type_traits>

namespace ado {
namespace {

using automation::Variant;
using automation::VarType;

// The byte in front of each value. Empty, Null, False and True are complete with it; the other
// kinds have bytes after it. What put writes for a kind, fixedSize, skipValue and decode must
// agree on, so a new kind needs a case in each that handles its bytes.
enum class Kind : std::uint8_t {
    Empty,
    Null,
    False,
    True,
    Integer,
    Long,
    LongLong,
    Byte,
    Single,
    Double,
    Currency,
    Decimal,
    Date,
    Error,
    Text,
    Bytes
};

// putFixed and get copy a Decimal with memcpy, which the language allows only for such a type.
static_assert(std::is_trivially_copyable_v<automation::Decimal>);

// A length below kLongLength is its own byte; a longer one follows that byte in 8 bytes.
constexpr std::uint8_t kLongLength = 0xFF;
// Records go into blocks of this size; a larger record gets a block of its own.
constexpr std::size_t kBlockBytes = 1u << 20;

// The bytes that follow the kind byte, equal to the size of what putFixed wrote; a difference
// would misplace every later field of the record. Text and Bytes would give 0 here, so skipValue
// handles them first.
std::size_t fixedSize(Kind kind) {
    switch (kind) {
    case Kind::Integer: return sizeof(std::int16_t);
    case Kind::Long:
    case Kind::Error: return sizeof(std::int32_t);
    case Kind::Byte: return sizeof(std::uint8_t);
    case Kind::Single: return sizeof(float);
    case Kind::LongLong:
    case Kind::Double:
    case Kind::Currency:
    case Kind::Date: return 8;
    case Kind::Decimal: return sizeof(automation::Decimal);
    default: return 0;
    }
}

// Values lie right behind one another without alignment, so they are copied out instead of being
// read through a cast pointer.
template <typename T>
T get(const std::byte* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The bytes of a text or byte array value whose length starts at `at`.
std::string_view payload(const std::byte* at) {
    // For 254 bytes the length byte is 254 and the data starts at at + 1; for 255 bytes it is
    // 0xFF, the length follows, and the data starts at at + 9.
    const auto shortLength = static_cast<std::uint8_t>(*at);
    if (shortLength < kLongLength) return {reinterpret_cast<const char*>(at + 1), shortLength};
    const auto length = get<std::uint64_t>(at + 1);
    return {reinterpret_cast<const char*>(at + 1 + sizeof(std::uint64_t)), static_cast<std::size_t>(length)};
}

// Takes the address of a kind byte and gives that of the next value's: an Integer is 1 + 2 = 3
// bytes on, the text "abc" 1 + 1 + 3 = 5.
const std::byte* skipValue(const std::byte* at) {
    const auto kind = static_cast<Kind>(*at++);
    if (kind != Kind::Text && kind != Kind::Bytes) return at + fixedSize(kind);
    const std::string_view bytes = payload(at);
    return reinterpret_cast<const std::byte*>(bytes.data() + bytes.size());
}

// The Variant gets a copy of the text or bytes, so it does not depend on the block.
Variant decode(const std::byte* at) {
    const auto kind = static_cast<Kind>(*at++);
    switch (kind) {
    case Kind::Empty: return {};
    case Kind::Null: return Variant::null();
    case Kind::False: return Variant(false);
    case Kind::True: return Variant(true);
    case Kind::Integer: return Variant(get<std::int16_t>(at));
    case Kind::Long: return Variant(get<std::int32_t>(at));
    case Kind::LongLong: return Variant(get<std::int64_t>(at));
    case Kind::Byte: return Variant(get<std::uint8_t>(at));
    case Kind::Single: return Variant(get<float>(at));
    case Kind::Double: return Variant(get<double>(at));
    case Kind::Currency: return Variant(automation::Currency{get<std::int64_t>(at)});
    case Kind::Decimal: return Variant(get<automation::Decimal>(at));
    case Kind::Date: return Variant::date(get<double>(at));
    case Kind::Error: return Variant::errorValue(get<std::int32_t>(at));
    case Kind::Text: return Variant(std::string(payload(at)));
    case Kind::Bytes: {
        const std::string_view bytes = payload(at);
        return Variant(automation::ByteArray(bytes.begin(), bytes.end()));
    }
    }
    return {};
}

// The first serial is 1, so a fresh ReadPosition, whose serial is 0, matches no store. The counter
// is atomic because stores may be made on several threads.
std::uint64_t nextSerial() {
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

// Fields this near the start of a record are found by walking from it.
constexpr std::size_t kNearFields = 8;

// Where the last value read by this thread was: reading a wide row's values in field order
// then steps one value on instead of walking the record from its start each time.
struct ReadPosition {
    // at is the kind byte of the given field in the given record, and holds only for the store
    // with this serial.
    std::uint64_t serial = 0;
    const std::byte* record = nullptr;
    std::size_t field = 0;
    const std::byte* at = nullptr;
};

}  // namespace

PackedRows::PackedRows(std::size_t fieldCount) : LazyRowSource(true), fieldCount_(fieldCount), serial_(nextSerial()) {}

// The length and the types are checked before beginRow, so a refused row writes nothing.
const void* PackedRows::append(const std::vector<Variant>& values) {
    if (values.size() != fieldCount_) throw std::invalid_argument("a packed row needs one value per field");
    for (const Variant& value : values)
        if (value.type() == VarType::Object)
            throw std::invalid_argument("an object reference cannot be kept in a packed row");
    beginRow();
    for (const Variant& value : values) put(value);
    return endRow();
}

// Also drops a row left unfinished: its bytes lie past the block's used count, and the next row
// overwrites them.
void PackedRows::beginRow() {
    recordBytes_ = 0;
    recordValues_ = 0;
}

// The unfinished record occupies recordBytes_ bytes after used in the last block, so the
// subtraction cannot fall below zero. The address given is good only until the next call, which
// may move the record.
std::byte* PackedRows::grow(std::size_t bytes) {
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used - recordBytes_ < bytes)
        moveRecordToNewBlock(recordBytes_ + bytes);
    const Block& block = blocks_.back();
    std::byte* at = block.bytes.get() + block.used + recordBytes_;
    recordBytes_ += bytes;
    return at;
}

// needed covers the bytes already written and the new ones. With 600,000 needed the block gets
// 1,200,000 bytes; with 1,000 it gets the usual 1,048,576. Only the unfinished record moves, so
// addresses given out by endRow stay valid.
void PackedRows::moveRecordToNewBlock(std::size_t needed) {
    // Twice what the record needs, so that a large value leaves room for the rest of its row.
    const std::size_t size = needed > kBlockBytes / 2 ? 2 * needed : kBlockBytes;
    // The bytes are left uninitialised, which spares clearing a whole block; readers stop at used.
    Block next{std::make_unique_for_overwrite<std::byte[]>(size), size, 0};
    // A record with bytes implies a block that holds them, so the test also keeps back() off an
    // empty list.
    if (recordBytes_ > 0) std::memcpy(next.bytes.get(), blocks_.back().bytes.get() + blocks_.back().used, recordBytes_);
    // A block with nothing used held only the record just copied, so it is replaced; otherwise its
    // finished rows stay and its free tail is given up.
    if (!blocks_.empty() && blocks_.back().used == 0)
        blocks_.back() = std::move(next);
    else
        blocks_.push_back(std::move(next));
}

template <typename T>
void PackedRows::putFixed(std::uint8_t kind, T value) {
    // Kind and value are asked for together, so a change of block cannot part them.
    std::byte* at = grow(1 + sizeof value);
    *at = static_cast<std::byte>(kind);
    std::memcpy(at + 1, &value, sizeof value);
    ++recordValues_;
}

// The 2 stands for the kind and length bytes: 3 bytes of text take 5, while 300 take 2 + 8 + 300 =
// 310.
void PackedRows::putVarying(std::uint8_t kind, std::string_view bytes) {
    const bool isLong = bytes.size() >= kLongLength;
    std::byte* at = grow(2 + (isLong ? sizeof(std::uint64_t) : 0) + bytes.size());
    *at++ = static_cast<std::byte>(kind);
    if (isLong) {
        *at++ = static_cast<std::byte>(kLongLength);
        const auto length = static_cast<std::uint64_t>(bytes.size());
        std::memcpy(at, &length, sizeof length);
        at += sizeof length;
    } else {
        *at++ = static_cast<std::byte>(bytes.size());
    }
    // An empty view may have a null pointer, which memcpy must not get even for a size of 0.
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    ++recordValues_;
}

void PackedRows::putNull() {
    *grow(1) = static_cast<std::byte>(Kind::Null);
    ++recordValues_;
}

void PackedRows::putBool(bool value) {
    *grow(1) = static_cast<std::byte>(value ? Kind::True : Kind::False);
    ++recordValues_;
}

void PackedRows::putInteger(std::int16_t value) { putFixed(static_cast<std::uint8_t>(Kind::Integer), value); }
void PackedRows::putLong(std::int32_t value) { putFixed(static_cast<std::uint8_t>(Kind::Long), value); }
void PackedRows::putLongLong(std::int64_t value) { putFixed(static_cast<std::uint8_t>(Kind::LongLong), value); }
void PackedRows::putDouble(double value) { putFixed(static_cast<std::uint8_t>(Kind::Double), value); }
void PackedRows::putDate(double serial) { putFixed(static_cast<std::uint8_t>(Kind::Date), serial); }
void PackedRows::putText(std::string_view text) { putVarying(static_cast<std::uint8_t>(Kind::Text), text); }
void PackedRows::putBytes(std::string_view bytes) { putVarying(static_cast<std::uint8_t>(Kind::Bytes), bytes); }

// The counterpart of decode: each type is stored in its own width, a Currency as its scaled 64-bit
// integer. An object raises after earlier values of the row may have been written, but these count
// for nothing until endRow.
void PackedRows::put(const Variant& value) {
    switch (value.type()) {
    case VarType::Empty:
        *grow(1) = static_cast<std::byte>(Kind::Empty);
        ++recordValues_;
        return;
    case VarType::Null: return putNull();
    case VarType::Boolean: return putBool(value.toBool());
    case VarType::Integer: return putInteger(value.toInt16());
    case VarType::Long: return putLong(value.toInt32());
    case VarType::LongLong: return putLongLong(value.toInt64());
    case VarType::Byte: return putFixed(static_cast<std::uint8_t>(Kind::Byte), value.toByte());
    case VarType::Single: return putFixed(static_cast<std::uint8_t>(Kind::Single), value.toSingle());
    case VarType::Double: return putDouble(value.toDouble());
    case VarType::Currency: return putFixed(static_cast<std::uint8_t>(Kind::Currency), value.toCurrency().scaled);
    case VarType::Decimal: return putFixed(static_cast<std::uint8_t>(Kind::Decimal), value.toDecimal());
    case VarType::Date: return putDate(value.toDate());
    case VarType::Error: return putFixed(static_cast<std::uint8_t>(Kind::Error), value.errorCode());
    case VarType::String: return putText(*value.stringValue());
    case VarType::ByteArray: {
        const automation::ByteArray& bytes = *value.bytesValue();
        return putBytes({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    }
    case VarType::Object: break;
    }
    throw std::invalid_argument("an object reference cannot be kept in a packed row");
}

const void* PackedRows::endRow() {
    // On a wrong count the row stays unfinished, and beginRow discards it.
    if (recordValues_ != fieldCount_) throw std::invalid_argument("a packed row needs one value per field");
    // A row of no fields still takes a byte, so that records stand apart.
    if (recordBytes_ == 0) *grow(1) = std::byte{0};
    // Taken after the last grow, which may add a block and so invalidate an earlier reference.
    Block& block = blocks_.back();
    const std::byte* record = block.bytes.get() + block.used;
    // From here on forEachRecord sees the row.
    block.used += recordBytes_;
    recordBytes_ = 0;
    ++rows_;
    return record;
}

// Steps forEachRecord to the next record; a row of no fields is the single byte that endRow wrote.
const std::byte* PackedRows::skipRecord(const std::byte* record) const {
    if (fieldCount_ == 0) return record + 1;
    for (std::size_t i = 0; i < fieldCount_; ++i) record = skipValue(record);
    return record;
}

// Gives the kind byte of the field; fields 0 to 7 are reached without touching the thread's
// position.
const std::byte* PackedRows::seek(const std::byte* record, std::size_t field) const {
    if (field >= fieldCount_) throw std::out_of_range("no field " + std::to_string(field) + " in a packed row");
    if (field >= kNearFields) return seekFar(record, field);
    for (std::size_t i = 0; i < field; ++i) record = skipValue(record);
    return record;
}

const std::byte* PackedRows::seekFar(const std::byte* record, std::size_t field) const {
    // One position per thread lets readers run without a lock, but all stores share it, hence the
    // serial in the test below.
    thread_local ReadPosition last;
    std::size_t from = 0;
    const std::byte* at = record;
    // Values can be stepped over only forwards. Reading field 9 after field 8 of the same record
    // skips one value; reading 8 after 9 walks from the start again.
    if (last.serial == serial_ && last.record == record && last.field <= field) {
        from = last.field;
        at = last.at;
    }
    for (; from < field; ++from) at = skipValue(at);
    last = {serial_, record, field, at};
    return at;
}

// Decodes and steps on in one pass, which is cheaper than calling value for every field. The
// record must come from this store.
std::vector<Variant> PackedRows::values(const void* record) const {
    std::vector<Variant> result;
    result.reserve(fieldCount_);
    const auto* at = static_cast<const std::byte*>(record);
    for (std::size_t i = 0; i < fieldCount_; ++i) {
        result.push_back(decode(at));
        at = skipValue(at);
    }
    return result;
}

Variant PackedRows::value(const void* record, std::size_t field) const {
    return decode(seek(static_cast<const std::byte*>(record), field));
}

std::vector<Variant> PackedRows::valuesOf(const Row& row) const { return values(row.lazyItem); }

Variant PackedRows::valueOf(const Row& row, std::size_t field) const { return value(row.lazyItem, field); }

// Converts at each read and keeps no result, so the shared packed rows stay as they are. There
// must be a field description for every packed value.
std::vector<Variant> ConvertedPackedRows::valuesOf(const Row& row) const {
    std::vector<Variant> values = rows_->values(row.lazyItem);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = toFieldValue(fields_[i], std::move(values[i]));
    return values;
}

Variant ConvertedPackedRows::valueOf(const Row& row, std::size_t field) const {
    return toFieldValue(fields_.at(field), rows_->value(row.lazyItem, field));
}

}  // namespace ado
