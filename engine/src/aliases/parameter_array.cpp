/*
 * Keeps the values of one statement parameter as a typed array and binds them through
 * BindParamArray. A setBuffer overload fixes the kind and takes over the values; character data
 * also needs SetElementSize and SetArraySize before SetElement can write to it. Two lists run
 * parallel to the values: indicators_ answers reads within this class, while lengths_ is what the
 * bind passes on. BindParam hands over pointers into the object's own storage, so changing a
 * buffer afterwards can leave those pointers stale.
 */
#include "aliases/parameter_array.h"

#include "automation/engine_error.h"
#include "automation/runtime_errors.h"
#include "automation/vb_date.h"
#include "vumo/vumo.h"

#include <algorithm>

namespace zelk {
namespace {

constexpr std::int32_t kNullIndicator = -1;
constexpr std::int32_t kTerminatedText = -3;

[[noreturn]] void raiseSubscriptOutOfRange() {
    automation::raiseRuntimeError(automation::vb_error::kSubscriptOutOfRange);
}

// Counts are 16 bits wide: 32767 elements pass, 32768 raise an overflow error instead of wrapping
// to a negative count.
std::int16_t countOf(std::size_t size) {
    if (size > static_cast<std::size_t>(INT16_MAX)) automation::raiseRuntimeError(automation::vb_error::kOverflow);
    return static_cast<std::int16_t>(size);
}

// The length of the longest start of text that fits in limit bytes without cutting a
// character in two.
std::size_t fittingLength(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    // Steps back while the first byte left out is a UTF-8 continuation byte. For "aé" (3 bytes)
    // and a limit of 2, byte 2 is a continuation and byte 1 a lead byte, so only "a" is kept.
    std::size_t length = limit;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    return length;
}

TimestampRecord timestampOf(double date) {
    const automation::DateParts parts = automation::dateParts(date);
    TimestampRecord record;
    record.year = static_cast<std::int16_t>(parts.year);
    record.month = static_cast<std::uint16_t>(parts.month);
    record.day = static_cast<std::uint16_t>(parts.day);
    record.hour = static_cast<std::uint16_t>(parts.hour);
    record.minute = static_cast<std::uint16_t>(parts.minute);
    record.second = static_cast<std::uint16_t>(parts.second);
    return record;
}

}  // namespace

const char* ParameterArray::TypeWord(Kind kind) {
    switch (kind) {
    case kInteger: return "integer";
    case kLong: return "long";
    case kDouble: return "double";
    case kTimestamp: return "timestamp";
    case kChar: return "char";
    case kNone: break;
    }
    return "";
}

// Text alone does not tell how many slots it holds, so the sizes and indicators are left as they
// are here.
void ParameterArray::setBuffer(std::string characters) {
    valueType_ = kChar;
    charBuffer_ = std::move(characters);
}

void ParameterArray::setBuffer(std::vector<std::int16_t> values) {
    valueType_ = kInteger;
    elementSize_ = 2;
    // The count is read before the move on the next line empties the source.
    arraySize_ = countOf(values.size());
    integerValues_ = std::move(values);
    createIndicators();
}

void ParameterArray::setBuffer(std::vector<std::int32_t> values) {
    valueType_ = kLong;
    elementSize_ = 4;
    arraySize_ = countOf(values.size());
    longValues_ = std::move(values);
    createIndicators();
}

void ParameterArray::setBuffer(std::vector<double> values) {
    valueType_ = kDouble;
    elementSize_ = 8;
    arraySize_ = countOf(values.size());
    doubleValues_ = std::move(values);
    createIndicators();
}

void ParameterArray::setBuffer(DateArray dates) {
    valueType_ = kTimestamp;
    elementSize_ = 16;
    arraySize_ = countOf(dates.serials.size());
    dateValues_ = std::move(dates.serials);
    timestampValues_.assign(static_cast<std::size_t>(arraySize_) + 1, TimestampRecord{});
    createIndicators();
}

// Both lists get one entry more than the count and start at 0, meaning not null. Three values give
// four entries, so index 3 passes the indicator check and is stopped by the check against the
// value list.
void ParameterArray::createIndicators() {
    indicators_.assign(static_cast<std::size_t>(arraySize_) + 1, 0);
    lengths_ = indicators_;
}

void ParameterArray::SetArraySize(std::int16_t count) {
    if (count < 0) automation::raiseRuntimeError(automation::vb_error::kInvalidProcedureCall, "Invalid array size");
    // Only the first count given for character data builds the lists; a later count changes
    // arraySize_ alone, so null marks already set survive.
    if (valueType_ == kChar && arraySize_ == 0) {
        arraySize_ = count;
        createIndicators();
    }
    arraySize_ = count;
}

void ParameterArray::SetElementSize(std::int16_t size) {
    // The other kinds have the fixed width their setBuffer gave them, so a size given for them is
    // ignored.
    if (valueType_ != kChar) return;
    if (size < 1) automation::raiseRuntimeError(automation::vb_error::kInvalidProcedureCall, "Invalid element size");
    elementSize_ = size;
}

std::size_t ParameterArray::checkedIndex(std::int16_t index, std::size_t size) const {
    if (index < 0 || static_cast<std::size_t>(index) >= size) raiseSubscriptOutOfRange();
    return static_cast<std::size_t>(index);
}

std::int32_t ParameterArray::Indicator(std::int16_t index) const {
    return indicators_[checkedIndex(index, indicators_.size())];
}

automation::Variant ParameterArray::Element(std::int16_t index) const {
    const std::size_t at = checkedIndex(index, indicators_.size());
    // The null mark wins over the stored value, which SetElement leaves in place when it writes a
    // null.
    if (indicators_[at] == kNullIndicator) return automation::Variant::null();
    switch (valueType_) {
    case kInteger: return automation::Variant(integerValues_[checkedIndex(index, integerValues_.size())]);
    case kLong: return automation::Variant(longValues_[checkedIndex(index, longValues_.size())]);
    case kDouble: return automation::Variant(doubleValues_[checkedIndex(index, doubleValues_.size())]);
    case kTimestamp: return automation::Variant::date(dateValues_[checkedIndex(index, dateValues_.size())]);
    case kChar: {
        // Slots lie end to end: with 10-byte elements, index 2 starts at byte 20, and a 15-byte
        // buffer gives an empty string for it.
        const std::size_t start = at * static_cast<std::size_t>(elementSize_);
        if (start >= charBuffer_.size()) return automation::Variant(std::string());
        return automation::Variant(charBuffer_.substr(start, static_cast<std::size_t>(elementSize_)));
    }
    case kNone: break;
    }
    return automation::Variant();
}

void ParameterArray::SetElement(std::int16_t index, const automation::Variant& value) {
    const std::size_t at = checkedIndex(index, indicators_.size());
    if (value.isNull()) {
        indicators_[at] = kNullIndicator;
        lengths_[at] = kNullIndicator;
        return;
    }
    switch (valueType_) {
    case kInteger: integerValues_[checkedIndex(index, integerValues_.size())] = value.toInt16(); break;
    case kLong: longValues_[checkedIndex(index, longValues_.size())] = value.toInt32(); break;
    case kDouble: doubleValues_[checkedIndex(index, doubleValues_.size())] = value.toDouble(); break;
    case kTimestamp: {
        // A date is kept twice, as the serial that Element returns and as the record that
        // BindParam binds, so both must change together.
        const double date = value.toDate();
        dateValues_[checkedIndex(index, dateValues_.size())] = date;
        timestampValues_[at] = timestampOf(date);
        break;
    }
    case kChar: {
        // The indicator list is one longer than the count, so an index equal to arraySize_ gets
        // this far and is refused here.
        if (elementSize_ < 1 || at >= static_cast<std::size_t>(arraySize_)) raiseSubscriptOutOfRange();
        const std::string text = value.toString();
        const std::size_t slot = static_cast<std::size_t>(elementSize_);
        const std::size_t length = fittingLength(text, slot);
        // The buffer grows only as far as the slot written: index 2 with 10-byte slots needs 30
        // bytes.
        if (charBuffer_.size() < (at + 1) * slot) charBuffer_.resize((at + 1) * slot, '\0');
        // Exactly as many bytes are replaced as are written, so the slots behind this one do not
        // shift.
        charBuffer_.replace(at * slot, length, text, 0, length);
        indicators_[at] = kTerminatedText;
        lengths_[at] = static_cast<std::int32_t>(length);
        return;
    }
    case kNone: return;
    }
    // Reached only once the value is converted and stored, this lifts an earlier null mark; a
    // conversion that raises leaves the mark as it was.
    indicators_[at] = 0;
    lengths_[at] = 0;
}

void ParameterArray::prepareCharacterBinding() {
    // The library reads ArraySize slots of ElementSize bytes: the copy holds all of them even
    // when the caller's text is shorter.
    boundCharacters_ = charBuffer_;
    boundCharacters_.resize(static_cast<std::size_t>(arraySize_) * static_cast<std::size_t>(elementSize_), '\0');
    // Taken after the resize, which may move the characters to new memory.
    boundCharacterPointer_ = boundCharacters_.data();
}

std::int32_t ParameterArray::BindParam(std::int16_t hdb2, std::int16_t hcmd, std::int16_t parno) {
    void* data = nullptr;
    switch (valueType_) {
    case kInteger: data = integerValues_.data(); break;
    case kLong: data = longValues_.data(); break;
    case kDouble: data = doubleValues_.data(); break;
    case kTimestamp: data = timestampValues_.data(); break;
    case kChar:
        prepareCharacterBinding();
        // Character data is passed with one more level of indirection than the other kinds. The
        // pointer is a member, not a local, so its address still holds after this method returns.
        data = &boundCharacterPointer_;
        break;
    case kNone: return -1;
    }
    // SetArraySize can raise the count above the lists: three numbers have four lengths, so a
    // count of 10 ends here with -1 and the library is not called.
    if (lengths_.size() < static_cast<std::size_t>(arraySize_)) return -1;
    return BindParamArray(hdb2, hcmd, parno, TypeWord(valueType_), data, lengths_.data(), arraySize_, elementSize_);
}

}  // namespace zelk
