/*
 * Gives access to a recordset's columns and reads or writes long values in pieces. A Field holds
 * only its recordset and its index, so its reads and changes go through the recordset. Fields
 * keeps one such handle for each column and can grow only while the recordset is closed. The chunk
 * methods share state in the recordset: one field and offset for reading, and one field for
 * appending, which resetChunks clears.
 */
#include "ado/field.h"

#include "ado/ado_error.h"
#include "ado/recordset.h"
#include "row_store.h"

#include "automation/vb_text.h"

namespace ado {

using automation::ByteArray;
using automation::Variant;
using automation::VarType;

const FieldInfo& Field::info() const { return owner_->fieldInfo(index_); }

void Field::setPrecision(std::uint8_t precision) { owner_->fieldInfoForChange(index_).precision = precision; }

void Field::setNumericScale(std::uint8_t scale) { owner_->fieldInfoForChange(index_).numericScale = scale; }

Variant Field::value() const { return owner_->currentValue(index_); }

void Field::setValue(Variant value) { owner_->setCurrentValue(index_, std::move(value)); }

Variant Field::originalValue() const { return owner_->originalValue(index_); }

// The held value decides first: null or empty gives 0, and a text or byte array gives its length
// in bytes, so a text with multi-byte characters reports more than its character count. Other
// values take the size of their type, such as 4 for adInteger.
std::int64_t Field::actualSize() const {
    Variant current = value();
    if (current.isNull() || current.isEmpty()) return 0;
    if (const std::string* text = current.stringValue()) return static_cast<std::int64_t>(text->size());
    if (const ByteArray* bytes = current.bytesValue()) return static_cast<std::int64_t>(bytes->size());
    std::int32_t natural = naturalSizeOf(type());
    return natural ? natural : definedSize();
}

Variant Field::getChunk(std::int64_t size) { return owner_->nextChunk(index_, size); }

void Field::appendChunk(const Variant& piece) { owner_->appendChunk(index_, piece); }

// --- Fields

Field& Fields::item(std::size_t index) {
    if (index >= fields_.size()) raiseRecordsetError(error::adErrItemNotFound, "Field " + std::to_string(index));
    return fields_[index];
}

// The non-const overload changes nothing, so casting const away only shares its bounds check.
const Field& Fields::item(std::size_t index) const { return const_cast<Fields*>(this)->item(index); }

Field& Fields::item(std::string_view name) {
    int index = indexOf(name);
    if (index < 0) raiseRecordsetError(error::adErrItemNotFound, "Field '" + std::string(name) + "'");
    return fields_[static_cast<std::size_t>(index)];
}

const Field& Fields::item(std::string_view name) const { return const_cast<Fields*>(this)->item(name); }

// Case is ignored and the first match wins, so a later column with the same name can be reached
// only by index.
int Fields::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (automation::equalsNoCase(fields_[i].name(), name)) return static_cast<int>(i);
    return -1;
}

Field& Fields::append(const std::string& name, DataType type, std::int32_t definedSize, std::int32_t attributes) {
    FieldInfo info;
    info.name = name;
    info.type = type;
    info.definedSize = definedSize;
    info.attributes = attributes;
    return append(info);
}

Field& Fields::append(const FieldInfo& info) {
    if (owner_->state() == adStateOpen)
        raiseRecordsetError(error::adErrIllegalOperation, "Fields are appended before the recordset is opened.");
    FieldInfo added = info;
    // An adInteger given size 0 gets 4. A text type has no natural size and stays at 0, which the
    // length checks on field values take as no limit.
    if (added.definedSize == 0) added.definedSize = naturalSizeOf(added.type);
    owner_->closedFields_.push_back(std::move(added));
    rebuild(owner_->closedFields_.size());
    return fields_.back();
}

// A field is its recordset and its index, so the fields already there stay: appending the
// columns of a wide result one by one must not build the list again for each.
void Fields::rebuild(std::size_t count) {
    // With five fields and a count of three, the last two go; with three fields and a count of
    // five, handles with indexes 3 and 4 are added.
    if (fields_.size() > count) fields_.erase(fields_.begin() + static_cast<std::ptrdiff_t>(count), fields_.end());
    while (fields_.size() < count) fields_.emplace_back(*owner_, fields_.size());
}

// --- long values read and written piece by piece (Recordset members used by Field)

void Recordset::resetChunks() {
    // No field has index -1, so the next read starts at the beginning and the next append replaces
    // the value.
    chunkField_ = -1;
    chunkOffset_ = 0;
    appendField_ = -1;
}

// Reading "abcdef" with size 4 gives "abcd", then "ef", then null, which tells the caller that the
// value is finished.
Variant Recordset::nextChunk(std::size_t field, std::int64_t size) {
    const Variant& whole = currentValueRef(field);
    // Only one position is kept, so reading another field in between makes the first one start
    // over.
    if (chunkField_ != static_cast<int>(field)) {
        chunkField_ = static_cast<int>(field);
        chunkOffset_ = 0;
    }
    if (whole.isNull() || size <= 0) return Variant::null();
    std::size_t offset = static_cast<std::size_t>(chunkOffset_);
    std::size_t length = static_cast<std::size_t>(size);
    if (const ByteArray* bytes = whole.bytesValue()) {
        if (offset >= bytes->size()) return Variant::null();
        // Subtracting first keeps the sum of offset and length from overflowing when a caller asks
        // for a huge size.
        std::size_t n = std::min(length, bytes->size() - offset);
        chunkOffset_ += static_cast<std::int64_t>(n);
        return Variant(ByteArray(bytes->begin() + static_cast<std::ptrdiff_t>(offset),
                                 bytes->begin() + static_cast<std::ptrdiff_t>(offset + n)));
    }
    const std::string* held = whole.stringValue();
    // A held text is used in place, so a long value is not copied for each piece. A number or date
    // is converted on each call, and this local keeps that text alive for the reference below.
    const std::string converted = held ? std::string() : whole.toString();
    const std::string& text = held ? *held : converted;
    // At the exact end substr would give an empty text, and past it would throw; null marks the
    // end instead. Pieces are cut by bytes, so a multi-byte character may be split between two of
    // them.
    if (offset >= text.size()) return Variant::null();
    std::string piece = text.substr(offset, length);
    chunkOffset_ += static_cast<std::int64_t>(piece.size());
    return Variant(std::move(piece));
}

namespace {

// The bytes of the value so far followed by the piece's, as a byte array for a binary field
// and as a text for any other.
Variant joinedBytes(const Variant& sofar, const Variant& piece, bool binary) {
    // Joining is done on bytes, so a character split between two pieces comes out whole.
    ByteArray bytes;
    if (!sofar.isNull()) bytes = sofar.toBytes();
    if (!piece.isNull()) {
        ByteArray more = piece.toBytes();
        bytes.insert(bytes.end(), more.begin(), more.end());
    }
    return binary ? Variant(std::move(bytes)) : Variant(std::string(bytes.begin(), bytes.end()));
}

}  // namespace

void Recordset::appendChunk(std::size_t field, const Variant& piece) {
    requireOpen();
    const bool continues = appendField_ == static_cast<int>(field);  // later pieces add to what is there
    // The first piece replaces the old value. Later ones are added in place if appendToEditedValue
    // can do it; when it returns false, the whole value is joined again and set.
    if (!continues || !appendToEditedValue(field, piece)) {
        const bool binary = isBinaryType(store_->fields.at(field).type);
        setCurrentValue(field, continues ? joinedBytes(currentValueRef(field), piece, binary)
                                         : joinedBytes(Variant::null(), piece, binary));
    }
    // Set only once the write has succeeded, so if the first piece raises, the next one does not
    // count as a continuation of it.
    appendField_ = static_cast<int>(field);
}

}  // namespace ado
