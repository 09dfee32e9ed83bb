#pragma once
// What an export of a recordset to a file is asked for: the file's kind, taken from its name,
// and the options of the free-form Supplement text ("key=value" items separated by "," or
// blanks).

#include <string>

namespace zelk {

// The lower-cased text after the first "." of the file's name (a "." in a folder name does
// not count); the whole name, lower-cased, when it has no ".".
std::string ExportFileKind(const std::string& filename);

// The value of the option key: the key as a whole word outside quoted text (any case), "=",
// then the text up to the next "," or blank, trimmed. "" when the key is absent, is not
// followed by "=", or has an empty value.
std::string GetSupplementOption(const std::string& Supplement, const std::string& key);

// The first option of the two that is given.
std::string GetSupplementOption(const std::string& Supplement, const std::string& key, const std::string& otherKey);

struct TextDelimiters {
    std::string field = ",";
    std::string record = "\r\n";
    bool areDefault() const { return field == "," && record == "\r\n"; }
};

// The "FieldDelimit" and "RecordDelimit" options: the first character of each value;
// "vbCrLf" (any case) or an absent value gives CR LF between records, an absent field value ",".
TextDelimiters ReadTextDelimiters(const std::string& Supplement);

// The sheet of the "WorkSheet" (else "Sheet") option, trimmed and without a final "$";
// "TableNoName" when neither is given.
std::string ReadSheetName(const std::string& Supplement);

}  // namespace zelk
