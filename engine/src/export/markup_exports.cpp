/*
 * Writes a recordset as rowset XML, as an XSL stylesheet that shows such XML as a table, or as an
 * HTML page. Each export writes through a FileReplacement and puts the file in place as its last
 * step. SaveAsXml refuses a path that is taken, while the other two replace the file there. The
 * stylesheet uses only the field names, so it has to be paired with XML from a recordset with the
 * same fields.
 */
#include "export/markup_exports.h"

#include "ado/ado_error.h"
#include "ado/recordset.h"
#include "ado/value_text.h"
#include "ado/xml_rowset_names.h"
#include "ado/xml_rowset_text.h"
#include "automation/vb_text.h"
#include "export/export_values.h"
#include "system/file_replacement.h"

#include <vector>

namespace zelk {
namespace {

// The stylesheet language that today's processors (libxslt, the browsers) accept.
constexpr const char* kXslNamespace = "http://www.w3.org/1999/XSL/Transform";

std::string escaped(std::string_view text) {
    std::string out;
    ado::appendXmlEscaped(out, text, '"', true);
    return out;
}

void line(std::string& out, std::string_view text) {
    out += text;
    out += automation::vbCrLf;
}

[[noreturn]] void raiseFileExists(const std::string& path) {
    ado::raiseRecordsetError(ado::error::fileAlreadyExists, "File " + path);
}

// The file's base name: after the last ":", "\" or "/", up to the next ".".
std::string baseName(const std::string& path) {
    // The search for "." starts after the last separator, so dots in folder names don't count:
    // "C:\v1.2\sales.old.html" gives "sales".
    const std::size_t separator = path.find_last_of(":\\/");
    const std::size_t start = separator == std::string::npos ? 0 : separator + 1;
    const std::size_t dot = path.find('.', start);
    return path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

// Types not listed, such as texts, are aligned left.
bool alignsRight(ado::DataType type) {
    switch (type) {
    case ado::adSmallInt:
    case ado::adInteger:
    case ado::adSingle:
    case ado::adDouble:
    case ado::adCurrency:
    case ado::adDate:
    case ado::adBoolean:
    case ado::adDecimal:
    case ado::adTinyInt:
    case ado::adUnsignedTinyInt:
    case ado::adUnsignedSmallInt:
    case ado::adUnsignedInt:
    case ado::adUnsignedBigInt:
    case ado::adNumeric:
    case ado::adDBDate:
    case ado::adDBTime:
    case ado::adDBTimeStamp:
    case ado::adVarNumeric: return true;
    default: return false;
    }
}

// Leaves BODY and TABLE open for the rows; SaveAsHtml closes them after the last one.
void appendHtmlHead(std::string& out, ado::Recordset& rst, const std::string& caption) {
    const std::string title = escaped(caption);
    line(out, "<HTML DIR=LTR>");
    line(out, "<HEAD>");
    line(out, "<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=UTF-8'>");
    line(out, "<TITLE>" + title + "</TITLE>");
    line(out, "</HEAD>");
    line(out, "<BODY>");
    line(out, "<TABLE DIR=LTR BORDER=1 CELLSPACING=0 >");
    line(out, "<CAPTION>" + title + "</CAPTION>");
    line(out, "<TR>");
    for (auto& field : rst.fields())
        line(out, "<TD DIR=LTR ALIGN=CENTER STYLE='BACKGROUND:SILVER'>" + escaped(field.name()) + "</TD>");
    line(out, "</TR>");
}

// Needs one entry in cellStarts for each field, in field order, because the index moves along with
// the fields unchecked.
void appendHtmlRow(std::string& out, ado::Recordset& rst, const std::vector<const char*>& cellStarts) {
    line(out, "<TR>");
    std::size_t i = 0;
    for (auto& field : rst.fields()) {
        out += cellStarts[i++];
        const std::string text = automation::Trim(ExportText(field.value()));
        // The text is trimmed first, so a value of blanks also counts as empty. The entity is
        // added unescaped, since escaping its "&" would show it as literal text.
        if (text.empty())
            out += "&nbsp;";
        else
            ado::appendXmlEscaped(out, text, '"', true);
        line(out, "</TD>");
    }
    line(out, "</TR>");
}

}  // namespace

bool SaveAsXml(ado::Recordset& rst, const std::string& path) {
    // Checked before any work is done; placeNew tests again at the end, since the path may have
    // been taken while the rows were saved.
    if (PathTaken(path)) raiseFileExists(path);
    FileReplacement file(path);
    rst.save(file.stagedPath(), ado::adPersistXML);
    if (!file.placeNew()) raiseFileExists(path);
    return true;
}

bool SaveXslStylesheet(ado::Recordset& rst, const std::string& path) {
    std::vector<std::string> names;
    for (auto& field : rst.fields()) names.push_back(field.name());
    // The rows carry each value under the attribute name that the XML rowset gives its field.
    const std::vector<std::string> attributes = ado::rowsetAttributeNames(names);
    std::string out;
    line(out, "<?xml version='1.0'?>");
    line(out, "<xsl:stylesheet");
    line(out, std::string("   xmlns:xsl = '") + kXslNamespace + "' version='1.0'");
    // XSLT matches elements by namespace URI and not by prefix, so these URIs must equal those in
    // the rowset XML, or the row selection below finds nothing.
    line(out, "   xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'");
    line(out, "   xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'");
    line(out, "   xmlns:rs='urn:schemas-microsoft-com:rowset'");
    line(out, "   xmlns:z='#RowsetSchema'");
    line(out, ">");
    // Matches the document root, so the page and its header row are written once.
    line(out, "  <xsl:template match=' / '>");
    line(out, "    <HTML>");
    line(out, "      <BODY>");
    line(out, "        <TABLE BORDER='2'>");
    line(out, "          <TR>");
    for (const std::string& name : names) line(out, "            <TD>" + escaped(name) + "</TD>");
    line(out, "          </TR>");
    // The path is relative to the root matched above and repeats the table row for each z:row
    // element.
    line(out, "          <xsl:for-each select='xml/rs:data/z:row'>");
    line(out, "            <TR>");
    // A row that lacks the attribute gives an empty cell, because value-of turns an empty
    // selection into "".
    for (const std::string& attribute : attributes)
        line(out, "              <TD><xsl:value-of select='@" + attribute + "'/></TD>");
    line(out, "            </TR>");
    line(out, "          </xsl:for-each>");
    line(out, "        </TABLE>");
    line(out, "      </BODY>");
    line(out, "    </HTML>");
    line(out, "  </xsl:template>");
    line(out, "</xsl:stylesheet>");
    FileReplacement file(path);
    file.write(out);
    file.replaceExisting();
    return true;
}

bool SaveAsHtml(ado::Recordset& rst, const std::string& path, std::string& caption) {
    // The caption is passed by reference, so a caller who gives an empty one gets the file's base
    // name back in it.
    if (caption.empty()) caption = baseName(path);
    std::vector<const char*> cellStarts;
    // The alignment depends only on the field type, so it is settled once per column and not for
    // each cell.
    for (auto& field : rst.fields())
        cellStarts.push_back(alignsRight(field.type()) ? "<TD DIR=LTR ALIGN=RIGHT>" : "<TD DIR=LTR ALIGN=LEFT>");
    FileReplacement file(path);
    std::string out;
    appendHtmlHead(out, rst, caption);
    file.write(out);
    // Starts from the first row wherever the caller left the recordset, and leaves it at the end.
    // With no rows the loop is skipped and the table has just its header.
    for (MoveToFirstRow(rst); !rst.eof(); rst.moveNext()) {
        // One buffer is emptied and refilled for each row, so the page is never held in memory as
        // a whole.
        out.clear();
        appendHtmlRow(out, rst, cellStarts);
        file.write(out);
    }
    out.clear();
    line(out, "</TABLE>");
    line(out, "</BODY>");
    line(out, "</HTML>");
    file.write(out);
    // Comes after the closing tags, so an exception while reading or writing rows leaves before
    // this call is reached.
    file.replaceExisting();
    return true;
}

}  // namespace zelk
