/*
 * Holds the fixed parts of a persisted rowset document and the helpers that append its attributes
 * to a growing string. Both attribute helpers escape through appendXmlEscaped: declarations use
 * single quotes and escape both kinds, while row values pick the quote that needs less escaping.
 */
#include "ado/xml_rowset_text.h"

namespace ado {

const std::string_view kRowsetHead =
    "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\r\n"
    "    xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\r\n"
    "    xmlns:rs='urn:schemas-microsoft-com:rowset'\r\n"
    "    xmlns:z='#RowsetSchema'>\r\n"
    "<s:Schema id='RowsetSchema'>\r\n"
    "  <s:ElementType name='row' content='eltOnly'>\r\n";

const std::string_view kRowsetSchemaEnd =
    "       <s:extends type='rs:rowbase' />\r\n"
    "  </s:ElementType>\r\n"
    "</s:Schema>\r\n"
    "<rs:data>\r\n";

const std::string_view kRowsetDataEnd = "</rs:data>\r\n</xml>\r\n";

void appendXmlEscaped(std::string& out, std::string_view text, char quote, bool bothQuotes) {
    out.reserve(out.size() + text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\'':
            if (quote == '\'' || bothQuotes)
                out += "&apos;";
            else
                out += c;
            break;
        case '"':
            if (quote == '"' || bothQuotes)
                out += "&quot;";
            else
                out += c;
            break;
        default:
            // An XML parser turns a raw tab or line break in an attribute into a space, so control
            // characters are written as numbers: a line feed becomes &#10;. The cast keeps UTF-8
            // bytes from 0x80 up, negative where char is signed, out of this branch.
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "&#";
                out += std::to_string(static_cast<int>(c));
                out += ';';
            } else {
                out += c;
            }
        }
    }
}

void appendDeclarationAttribute(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "='";
    appendXmlEscaped(out, value, '\'', true);
    out += '\'';
}

void appendRowAttribute(std::string& out, std::string_view name, std::string_view value) {
    // A value with an apostrophe goes in double quotes, so it's stays readable; only a double
    // quote inside it is then escaped.
    const char quote = value.find('\'') == std::string_view::npos ? '\'' : '"';
    out += ' ';
    out += name;
    out += '=';
    out += quote;
    appendXmlEscaped(out, value, quote, false);
    out += quote;
}

void appendAttributeTypeStart(std::string& out, std::string_view attributeName, std::size_t number,
                              std::string_view fieldName) {
    out += "  <s:AttributeType";
    appendDeclarationAttribute(out, "name", attributeName);
    out += " rs:number='";
    out += std::to_string(number);
    out += '\'';
    // Written only when the names differ; the reader falls back to name.
    if (fieldName != attributeName) appendDeclarationAttribute(out, "rs:name", fieldName);
}

std::string hexText(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        // The high half comes first: byte 0x4F gives "4F".
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0f];
    }
    return text;
}

}  // namespace ado
