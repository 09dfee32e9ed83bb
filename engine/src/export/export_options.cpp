/*
 * Reads an export's settings from two texts: the file name gives the kind, and the Supplement
 * gives delimiters and sheet name. The readers of single settings all go through
 * GetSupplementOption, where an empty result stands for both a missing and an empty option, and
 * then apply their defaults.
 */
#include "export/export_options.h"

#include "aliases/db_alias.h"
#include "automation/vb_text.h"
#include "zelk/sql_keyword_search.h"

namespace zelk {

std::string ExportFileKind(const std::string& filename) {
    std::string kind = DbAlias::FileExtension(filename);
    if (!kind.empty()) return kind;
    const std::size_t separator = filename.find_last_of("/\\");
    const std::string name = separator == std::string::npos ? filename : filename.substr(separator + 1);
    // Without an extension, "out/CSV" gives "csv"; a name that has a "." but no extension gives
    // "".
    return name.find('.') == std::string::npos ? automation::LCase(automation::Trim(name)) : std::string();
}

std::string GetSupplementOption(const std::string& Supplement, const std::string& key) {
    if (Supplement.empty() || key.empty()) return {};
    const std::size_t found = FindSqlKeyword(1, Supplement, key);
    if (found == 0) return {};
    // Positions count from 1, indexes from 0. For "Sheet = Data, X" and key "Sheet", found is 1,
    // the "=" is at position 7 and the value at 9, so start is 8, end is 12 and the result "Data".
    std::size_t position = SkipWhitespace(Supplement, found + key.size());
    if (position > Supplement.size() || Supplement[position - 1] != '=') return {};
    position = SkipWhitespace(Supplement, position + 1);
    const std::size_t start = position - 1;
    const std::size_t end = std::min(Supplement.find_first_of(", ", start), Supplement.size());
    return automation::Trim(std::string_view(Supplement).substr(start, end - start));
}

std::string GetSupplementOption(const std::string& Supplement, const std::string& key, const std::string& otherKey) {
    std::string value = GetSupplementOption(Supplement, key);
    return value.empty() ? GetSupplementOption(Supplement, otherKey) : value;
}

TextDelimiters ReadTextDelimiters(const std::string& Supplement) {
    TextDelimiters delimiters;
    const std::string field = GetSupplementOption(Supplement, "FieldDelimit");
    // A "," ends a value, so "FieldDelimit=," reads as empty and keeps the default, which is the
    // same ",".
    if (!field.empty()) delimiters.field = automation::Left(field, 1);
    const std::string record = GetSupplementOption(Supplement, "RecordDelimit");
    // Without the test for the name, "vbCrLf" would be cut to its first letter, "v".
    if (!record.empty() && !automation::equalsNoCase(record, "vbcrlf")) delimiters.record = automation::Left(record, 1);
    return delimiters;
}

std::string ReadSheetName(const std::string& Supplement) {
    std::string sheet = automation::Trim(GetSupplementOption(Supplement, "WorkSheet", "Sheet"));
    if (sheet.empty()) return "TableNoName";
    if (sheet.back() == '$') sheet.pop_back();
    return sheet;
}

}  // namespace zelk
