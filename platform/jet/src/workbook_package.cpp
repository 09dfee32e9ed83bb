/*
 * Adds one worksheet to an .xlsx package by editing the package's index parts as XML trees and
 * putting them back into the ZIP archive. The parts are read through ZipArchive first;
 * addWorkbookEntry then picks the sheet's id, relationship id and part name, and the SheetEntry it
 * returns carries the part name on to the content types and to the new member. When the sheet has
 * dates, a style is appended to the workbook's own list and the cells are renumbered to it.
 * WritablePackage comes last, so a failure while reading or editing happens before the file is
 * opened for writing.
 */
#include "workbook_package.h"

#include "automation/vb_text.h"
#include "jet/error.h"
#include "ooxml_nodes.h"
#include "zip_archive.h"

#include <zip.h>
#include <pugixml.hpp>

#include <memory>
#include <sstream>
#include <vector>

namespace jet {
namespace {

constexpr const char* kContentTypes = "[Content_Types].xml";
constexpr const char* kWorkbookPart = "xl/workbook.xml";
constexpr const char* kWorkbookRels = "xl/_rels/workbook.xml.rels";
constexpr const char* kStylesPart = "xl/styles.xml";
constexpr const char* kRelationshipsNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kWorksheetRelation =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
constexpr const char* kWorksheetContent = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
// The same format code as the worksheet writer uses, so the dates look alike in a new workbook and
// in one that gains a sheet.
constexpr const char* kDateFormat = "yyyy-mm-dd hh:mm:ss";

void load(pugi::xml_document& document, const ZipArchive& archive, const char* member,
          const std::filesystem::path& file) {
    const auto bytes = archive.read(member);
    if (!bytes) throw Error("the workbook " + file.string() + " has no " + member + " part");
    // parse_default alone drops the XML declaration; keeping it lets text() write back the part's
    // own one. load_buffer copies the bytes, so the document may outlive them.
    if (!document.load_buffer(bytes->data(), bytes->size(), pugi::parse_default | pugi::parse_declaration))
        throw Error("the workbook " + file.string() + " is damaged (" + member + " is no XML)");
}

std::string text(const pugi::xml_document& document) {
    std::ostringstream out;
    // format_raw adds no indentation or line breaks, so no whitespace is brought into the part.
    document.save(out, "", pugi::format_raw);
    return out.str();
}

pugi::xml_node requireChild(pugi::xml_node node, std::string_view localName, const std::filesystem::path& file) {
    pugi::xml_node found = child(node, localName);
    if (!found) throw Error("the workbook " + file.string() + " is damaged (no " + std::string(localName) + ")");
    return found;
}

// Elements must be created with the prefix the document already uses: "x" and "sheet" give
// "x:sheet", while an empty prefix leaves "sheet" in the default namespace.
std::string prefixed(const std::string& prefix, const char* name) {
    return prefix.empty() ? name : prefix + ":" + name;
}

// The prefix the element's own name uses ("" for the default namespace).
std::string prefixOf(pugi::xml_node node) {
    const std::string_view name = node.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon));
}

// The prefix that the root declares for the relationships namespace; declared as "r" when
// it declares none.
std::string relationshipsPrefix(pugi::xml_node root) {
    // The prefix is found by its namespace address, as a document may bind another name than "r".
    // The "xmlns:" that is cut off has six characters.
    for (pugi::xml_attribute a : root.attributes()) {
        const std::string_view name = a.name();
        if (name.starts_with("xmlns:") && std::string_view(a.value()) == kRelationshipsNs)
            return std::string(name.substr(6));
    }
    // If "r" is already bound to some other namespace, "rr", "rrr" and so on are tried, so no
    // existing declaration is redefined.
    std::string prefix = "r";
    while (root.attribute(("xmlns:" + prefix).c_str())) prefix += "r";
    root.append_attribute(("xmlns:" + prefix).c_str()) = kRelationshipsNs;
    return prefix;
}

// Gives 0 for a text that is not the prefix followed by digits only: "rId12" yields 12, "rId1a"
// and "x7" yield 0. Callers take a maximum, so such ids simply do not count.
unsigned long long numberAfter(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return 0;
    text.remove_prefix(prefix.size());
    unsigned long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + static_cast<unsigned long long>(c - '0');
    }
    return n;
}

struct SheetEntry {
    unsigned long long sheetId = 0;
    std::string relationId;
    std::string partName;  // inside the package, without the leading "/"
};

// Changes both documents in memory, and only after the name has proved free. The new sheet element
// and the new relationship must carry the same relation id, since that id is the sole link from
// the sheet's name to its part.
SheetEntry addWorkbookEntry(pugi::xml_document& workbook, pugi::xml_document& rels, const ZipArchive& archive,
                            const AddedWorksheet& sheet, const std::filesystem::path& file) {
    pugi::xml_node root = workbook.document_element();
    pugi::xml_node sheets = requireChild(root, "sheets", file);
    SheetEntry entry;
    for (pugi::xml_node s : sheets.children()) {
        if (automation::equalsNoCase(s.attribute("name").value(), sheet.name))
            throw Error("the workbook " + file.string() + " already has a sheet named " + sheet.name);
        // The highest id is used rather than the number of sheets, because ids may have gaps:
        // sheets with the ids 1 and 4 give the new one 5.
        entry.sheetId = std::max(entry.sheetId, s.attribute("sheetId").as_ullong());
    }
    ++entry.sheetId;
    unsigned long long relation = 0;
    for (pugi::xml_node r : rels.document_element().children())
        relation = std::max(relation, numberAfter(r.attribute("Id").value(), "rId"));
    entry.relationId = "rId" + std::to_string(relation + 1);
    // Part names need not follow the sheet ids, so the search starts at the new id and goes on to
    // the first name the archive lacks: with id 3 and sheet3.xml taken, the part becomes
    // sheet4.xml.
    for (unsigned long long n = entry.sheetId;; ++n) {
        entry.partName = "xl/worksheets/sheet" + std::to_string(n) + ".xml";
        if (!archive.read(entry.partName)) break;
    }
    const std::string prefix = relationshipsPrefix(root);
    pugi::xml_node added = sheets.append_child(prefixed(prefixOf(sheets), "sheet").c_str());
    added.append_attribute("name") = sheet.name.c_str();
    added.append_attribute("sheetId") = entry.sheetId;
    added.append_attribute(prefixed(prefix, "id").c_str()) = entry.relationId.c_str();

    pugi::xml_node relsRoot = rels.document_element();
    pugi::xml_node relationship = relsRoot.append_child(prefixed(prefixOf(relsRoot), "Relationship").c_str());
    relationship.append_attribute("Id") = entry.relationId.c_str();
    relationship.append_attribute("Type") = kWorksheetRelation;
    relationship.append_attribute("Target") = entry.partName.substr(3).c_str();  // relative to xl/
    return entry;
}

void addContentType(pugi::xml_document& types, const SheetEntry& entry) {
    pugi::xml_node root = types.document_element();
    pugi::xml_node override = root.append_child(prefixed(prefixOf(root), "Override").c_str());
    // Part names in the content types are absolute within the package, hence the leading slash
    // that member names do not have.
    override.append_attribute("PartName") = ("/" + entry.partName).c_str();
    override.append_attribute("ContentType") = kWorksheetContent;
}

// The index of a cell style showing the date format, added to the workbook's styles.
unsigned long long addDateStyle(pugi::xml_document& styles, const std::filesystem::path& file) {
    pugi::xml_node root = styles.document_element();
    const std::string prefix = prefixOf(root);
    pugi::xml_node formats = child(root, "numFmts");
    // The style sheet's schema puts numFmts before its other children, so a new one has to go to
    // the front.
    if (!formats) formats = root.prepend_child(prefixed(prefix, "numFmts").c_str());
    unsigned long long formatId = 163;  // custom formats start at 164
    // Starting from 163 makes the first custom format 164; with 164 and 170 present the new one
    // gets 171.
    for (pugi::xml_node f : formats.children()) formatId = std::max(formatId, f.attribute("numFmtId").as_ullong());
    ++formatId;
    pugi::xml_node format = formats.append_child(prefixed(prefix, "numFmt").c_str());
    format.append_attribute("numFmtId") = formatId;
    format.append_attribute("formatCode") = kDateFormat;
    // The count attribute is optional and is only kept up when present. Assigning to the attribute
    // handle writes into the document.
    if (pugi::xml_attribute count = formats.attribute("count")) count = count.as_ullong() + 1;

    pugi::xml_node cellStyles = requireChild(root, "cellXfs", file);
    // Cells refer to a style by its 0-based position in cellXfs, so the number of existing entries
    // is the index of the one appended: after three entries the new index is 3 and the count
    // becomes 4.
    unsigned long long index = 0;
    for (pugi::xml_node xf : cellStyles.children())
        if (xf.type() == pugi::node_element) ++index;
    pugi::xml_node xf = cellStyles.append_child(prefixed(prefix, "xf").c_str());
    xf.append_attribute("numFmtId") = formatId;
    xf.append_attribute("fontId") = 0;
    xf.append_attribute("fillId") = 0;
    xf.append_attribute("borderId") = 0;
    xf.append_attribute("xfId") = 0;
    xf.append_attribute("applyNumberFormat") = 1;
    if (pugi::xml_attribute count = cellStyles.attribute("count")) count = index + 1;
    return index;
}

// The style of the cell tags (never of their text) moved to the workbook's date style.
std::string withDateStyle(std::string xml, unsigned long long index) {
    // The closing quote in the pattern keeps s="10" from matching. With index 7, <c r="D2" s="1">
    // becomes <c r="D2" s="7">.
    const std::string from = " s=\"1\"", to = " s=\"" + std::to_string(index) + "\"";
    // The blank after "<c" leaves out <cols> and <col>. Cell text cannot look like a tag, since a
    // "<" in it is escaped in XML.
    for (std::size_t tag = xml.find("<c "); tag != std::string::npos; tag = xml.find("<c ", tag + 1)) {
        const std::size_t end = xml.find('>', tag);
        const std::size_t at = xml.find(from, tag);
        // A match beyond the tag's end belongs to a later cell or to text, so it is left for its
        // own turn or untouched.
        if (at != std::string::npos && at < end) xml.replace(at, from.size(), to);
    }
    return xml;
}

// Collects replaced and added members and writes them all in commit(). If it is destroyed without
// a successful commit, zip_discard drops the changes and the file stays as it was.
class WritablePackage {
public:
    explicit WritablePackage(const std::filesystem::path& file) : file_(file) {
        int code = ZIP_ER_OK;
        archive_.reset(zip_open(file.c_str(), 0, &code));
        if (!archive_) throw Error("the workbook " + file.string() + " cannot be opened for writing");
    }

    void put(const std::string& member, std::string bytes) {
        // libzip keeps a pointer to the bytes until the archive is closed. Each string has its own
        // allocation because a growing vector would move short strings and their characters with
        // them.
        contents_.push_back(std::make_unique<std::string>(std::move(bytes)));
        const std::string& kept = *contents_.back();
        zip_source_t* source = zip_source_buffer(archive_.get(), kept.data(), kept.size(), 0);
        if (!source) fail();
        if (zip_file_add(archive_.get(), member.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            // zip_file_add takes over the source only when it succeeds, so it is freed here on
            // failure alone.
            zip_source_free(source);
            fail();
        }
    }

    void commit() {
        // A failed zip_close leaves the archive open, so fail() can still read its error and the
        // destructor discards it. After a success the handle is gone and must be released, not
        // discarded.
        if (zip_close(archive_.get()) != 0) fail();
        archive_.release();
    }

private:
    [[noreturn]] void fail() {
        throw Error("cannot write the workbook " + file_.string() + ": " + zip_strerror(archive_.get()));
    }

    struct Discard {
        void operator()(zip_t* archive) const { zip_discard(archive); }
    };

    std::filesystem::path file_;
    std::unique_ptr<zip_t, Discard> archive_;
    std::vector<std::unique_ptr<std::string>> contents_;  // the bytes libzip reads on commit
};

}  // namespace

void addWorksheetToPackage(const std::filesystem::path& workbook, const AddedWorksheet& sheet) {
    pugi::xml_document types, book, rels, styles;
    SheetEntry entry;
    unsigned long long dateStyle = 0;
    {
        // This block ends the reader's life before the same file is opened for writing; the parsed
        // documents and the entry outlive it.
        const ZipArchive archive(workbook);
        load(types, archive, kContentTypes, workbook);
        load(book, archive, kWorkbookPart, workbook);
        load(rels, archive, kWorkbookRels, workbook);
        entry = addWorkbookEntry(book, rels, archive, sheet, workbook);
        addContentType(types, entry);
        // The styles part is read and rewritten only for a sheet with date cells, so a workbook
        // without one can still gain a sheet that has none.
        if (sheet.hasDates) {
            load(styles, archive, kStylesPart, workbook);
            dateStyle = addDateStyle(styles, workbook);
        }
    }
    WritablePackage package(workbook);
    package.put(entry.partName, sheet.hasDates ? withDateStyle(sheet.xml, dateStyle) : sheet.xml);
    package.put(kWorkbookPart, text(book));
    package.put(kWorkbookRels, text(rels));
    package.put(kContentTypes, text(types));
    if (sheet.hasDates) package.put(kStylesPart, text(styles));
    package.commit();
}

}  // namespace jet
