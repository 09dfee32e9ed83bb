#pragma once
// The text of a persisted XML rowset file, as every writer of one writes it: the document's
// fixed parts, the opening of a field's declaration, attributes with their values escaped, and
// binary values in hexadecimal. The recordset's Save and the native library's schema and
// record files are written with these, so that one reader takes all of them.

#include <cstddef>
#include <string>
#include <string_view>

namespace ado {

// The namespaces, the schema's opening and the row element's declaration opening (6 lines).
extern const std::string_view kRowsetHead;
// The end of the row element's declaration and of the schema, and the data section's opening.
extern const std::string_view kRowsetSchemaEnd;
// The data section's end and the document's.
extern const std::string_view kRowsetDataEnd;

// The text escaped for an attribute value delimited by quote: "&", "<", ">" and that quote as
// entities (with bothQuotes the other quote too), control characters (line ends, tabs) as
// character references, which survive a reader's normalisation of attribute values.
void appendXmlEscaped(std::string& out, std::string_view text, char quote, bool bothQuotes);

// " name='value'" in a declaration: single quotes, both quotes escaped.
void appendDeclarationAttribute(std::string& out, std::string_view name, std::string_view value);
// " name='value'" in a row: single quotes unless the value holds one, then double quotes.
void appendRowAttribute(std::string& out, std::string_view name, std::string_view value);

// "  <s:AttributeType name='...' rs:number='n'": the opening of a field's declaration, with
// rs:name when the field's own name is not its attribute name. Its flags and ">" follow.
void appendAttributeTypeStart(std::string& out, std::string_view attributeName, std::size_t number,
                              std::string_view fieldName);

// Bytes as upper-case hexadecimal digits, two per byte.
std::string hexText(std::string_view bytes);

}  // namespace ado
