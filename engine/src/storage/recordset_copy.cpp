#include "zelk/recordset_copy.h"

#include "ado/recordset.h"
#include "zelk/blank_trimming.h"

#include <vector>

namespace zelk {
namespace {

// A field that the source has no name for is named with three blanks in the copy.
constexpr const char* kNamelessField = "   ";

// The source fields of the list, in list order; all fields when the list is empty.
std::vector<ado::Field*> chosenFields(ado::Recordset& source, const std::string& fieldList) {
    std::vector<ado::Field*> fields;
    if (TrimBlankChars(fieldList).empty()) {
        for (auto& field : source.fields()) fields.push_back(&field);
        return fields;
    }
    std::size_t start = 0;
    for (;;) {
        auto comma = fieldList.find(',', start);
        auto name =
            TrimBlankChars(fieldList.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        fields.push_back(&source.fields().item(name));
        if (comma == std::string::npos) return fields;
        start = comma + 1;
    }
}

std::shared_ptr<ado::Recordset> openCopy(const std::vector<ado::Field*>& fields) {
    auto copy = ado::Recordset::create();
    copy->setCursorLocation(ado::adUseClient);
    for (const ado::Field* field : fields) AppendFieldCopy(*copy, *field);
    copy->open();
    return copy;
}

void copyCurrentRow(ado::Recordset& copy, const std::vector<ado::Field*>& fields) {
    std::vector<automation::Variant> values;
    values.reserve(fields.size());
    for (const ado::Field* field : fields) values.push_back(field->value());
    copy.loadRow(std::move(values));
}

// Copies rows from the source's current row on, at most maxRows; a negative maximum is never
// reached, so all rows are copied.
std::shared_ptr<ado::Recordset> copyRows(ado::Recordset& source, std::int64_t maxRows, const std::string& fieldList) {
    const auto fields = chosenFields(source, fieldList);
    auto copy = openCopy(fields);
    // Every field of every row of a recordset that keeps its rows, from the first: the copy
    // reads the values where the source keeps them when they are used, none made before.
    // The source is left after its last row, as the copy row by row leaves it.
    if (maxRows < 0 && TrimBlankChars(fieldList).empty() && source.recordCount() > 0 &&
        source.absolutePosition() == 1) {
        copy->loadRowsOf(source);
        source.moveLast();
        source.moveNext();
        copy->moveFirst();
        return copy;
    }
    std::int64_t copied = 0;
    if (maxRows != 0) {
        while (!source.eof()) {
            copyCurrentRow(*copy, fields);
            if (++copied == maxRows) break;
            source.moveNext();
        }
    }
    if (copied > 0) copy->moveFirst();
    return copy;
}

}  // namespace

void AppendFieldCopy(ado::Recordset& copy, const ado::Field& field) {
    auto& added = copy.fields().append(field.name().empty() ? kNamelessField : field.name(), field.type(),
                                       field.definedSize(), field.attributes());
    added.setPrecision(field.precision());
    added.setNumericScale(field.numericScale());
}

std::shared_ptr<ado::Recordset> CloneRecordset(ado::Recordset& source, const std::string& fieldList) {
    return copyRows(source, -1, fieldList);
}

std::shared_ptr<ado::Recordset> CloneRecordsetTop(ado::Recordset& source, std::int32_t maxRows,
                                                  const std::string& fieldList) {
    return copyRows(source, maxRows, fieldList);
}

std::shared_ptr<ado::Recordset> TakeRecordsetRows(ado::Recordset& source) {
    if (source.recordCount() <= 0) return copyRows(source, -1, "");
    auto copy = openCopy(chosenFields(source, ""));
    copy->takeRowsOf(source);
    copy->moveFirst();
    return copy;
}

std::shared_ptr<ado::Recordset> CloneRecordsetStructure(ado::Recordset& source, const std::string& fieldList) {
    return openCopy(chosenFields(source, fieldList));
}

}  // namespace zelk
