/*
 * Answers small questions about fields, collections and recordsets for the record tools. The
 * functions keep no state of their own; ClearCollection, TryAddWithKey and TakeLongFields change
 * the objects handed to them, while the others only read.
 */
#include "core/records/result_helpers.h"

#include "common/store/ado_helpers.h"

#include "automation/vb_text.h"

namespace tarnwick {

std::string DescribeField(const ado::Field& field) {
    std::int32_t type = field.type();
    const bool textMarked = type == ado::adVarChar &&
                            (field.numericScale() == ado::adDBTimeStamp || field.numericScale() == ado::adVarNumeric);
    // From here on the marked type stands in for VarChar, and the size is left out because it
    // would describe the text, not the named type.
    if (textMarked) type = field.numericScale();
    std::string text = field.name() + ": " + AdoTypeName(type);
    if (!textMarked && IsSizedType(type)) text += "(" + std::to_string(field.definedSize()) + ")";
    if ((field.attributes() & (ado::adFldMayBeNull | ado::adFldIsNullable)) != 0) text += " NULLABLE";
    return text;
}

bool IsSizedType(std::int32_t type) {
    return type == ado::adBinary || type == ado::adChar || type == ado::adWChar ||
           (type >= ado::adVarChar && type <= ado::adLongVarBinary);
}

void ClearCollection(const std::shared_ptr<automation::Collection>& collection) {
    // Items go from the last to the first; positions count from 1, so count() is the last one.
    if (!collection) return;
    while (!collection->empty()) collection->remove(collection->count());
}

bool TryAddWithKey(automation::Collection& collection, const automation::Variant& item, std::string_view key) {
    if (collection.contains(key)) return false;
    collection.add(item, key);
    return true;
}

// Counts distinct names: a join that returns ID twice adds it to found once, so the duplicate
// cannot make up for a missing key.
bool KeyFieldsPresent(const automation::Collection& keyFields, const ado::Recordset& recordset) {
    automation::Collection found;
    const ado::Fields& fields = recordset.fields();
    for (std::size_t i = 0; i < fields.count(); ++i) {
        const std::string& name = fields.item(i).name();
        if (keyFields.contains(name)) TryAddWithKey(found, automation::Variant(name), name);
    }
    return found.count() == keyFields.count();
}

bool RecordsetIsEmpty(const ado::Recordset& recordset) { return recordset.bof() && recordset.eof(); }

std::string LongFieldList(const OmittedLongFieldReport& report) { return report.OmittedLongFields; }

// Only the positions are taken out of the report. A second call without a new filling gives the
// same names but no positions.
std::shared_ptr<automation::Collection> TakeLongFields(OmittedLongFieldReport& report,
                                                       std::shared_ptr<automation::Collection>& positions) {
    auto names = std::make_shared<automation::Collection>();
    if (!report.OmittedLongFields.empty())
        for (const std::string& part : automation::Split(report.OmittedLongFields, ", ")) {
            const std::string name = automation::Trim(part);
            if (!name.empty()) names->add(automation::Variant(name));
        }
    positions = std::move(report.OmittedLongFieldIndex);
    report.OmittedLongFieldIndex.reset();
    return names;
}

}  // namespace tarnwick
