#include "html_table_names.h"

#include "c_file.h"
#include "vumo_error.h"

namespace vumo {
namespace {

// The text cut to at most max bytes, never inside a UTF-8 character.
std::string_view cutText(std::string_view text, size_t max) {
    if (text.size() <= max) return text;
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::string readWholeFile(std::string_view path) {
    CFile file = openCFile(std::string(path), "rb");
    if (!file) raiseError(ErrorCode::CannotOpenFile, path);
    std::string content;
    char chunk[65536];
    for (size_t read; (read = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) content.append(chunk, read);
    if (std::ferror(file.get())) raiseError(ErrorCode::CannotReadFile, path);
    return content;
}

}  // namespace

std::string joinHtmlTableNames(const std::vector<jet::HtmlTable>& tables) {
    std::string names;
    for (const jet::HtmlTable& table : tables) {
        const std::string_view name = cutText(table.name, kHtmlKeptTextChars);
        if (name.empty()) continue;
        const size_t separator = names.empty() ? 0 : 1;
        if (names.size() + separator + name.size() >= kHtmlNamesBufferSize) continue;
        if (separator) names += ',';
        names += name;
    }
    return names;
}

// The page's brackets follow the library's own rule of tags ("<" up to the next ">",
// nothing else known); a page that breaks it is refused after the tables before the fault.
void readHtmlTableNames(std::string_view path, std::string& names) {
    const std::string page = readWholeFile(path);
    const auto fault = jet::findTagFault(page, jet::TagBrackets::Plain);
    names =
        joinHtmlTableNames(jet::readHtmlTables(std::string_view(page).substr(0, fault ? fault->offset : page.size())));
    if (fault) raiseError(ErrorCode::UnbalancedTag, path);
}

}  // namespace vumo
