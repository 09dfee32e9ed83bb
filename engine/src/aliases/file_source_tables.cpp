#include "aliases/file_source_tables.h"

#include "automation/file_check.h"
#include "automation/vb_text.h"
#include "base/native_error_text.h"
#include "jet/error.h"
#include "jet/file_source_catalogue.h"
#include "sql/group_helpers.h"
#include "vumo/vumo.h"
#include "zelk/sql_lists.h"
#include "zelk/user_interface.h"

#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

namespace zelk {
namespace {

using automation::CompareMethod;

// The room the HTML reader fills with the table names.
constexpr std::size_t kHtmlNamesBufferSize = 500;

bool containsNoCase(const std::string& text, std::string_view part) {
    return automation::InStr(text, part, CompareMethod::Text) != 0;
}

// The text before the first pattern (written after "/" or "\"), or the text unchanged.
std::string textBefore(const std::string& text, std::string_view pattern) {
    std::size_t cut = std::string::npos;
    for (const char* separator : {"/", "\\"}) {
        const std::size_t at =
            automation::InStr(text, std::string(separator) + std::string(pattern), CompareMethod::Text);
        if (at != 0) cut = std::min(cut, at - 1);
    }
    return cut == std::string::npos ? text : text.substr(0, cut);
}

// The name a driver's catalogue row gives: a sheet without its "$", a text file without its
// ".txt"; "" for the text driver's "schema" file.
std::string catalogueTableName(const std::string& tableName) {
    std::string name = tableName.substr(0, tableName.find('$'));
    if (const std::size_t txt = automation::InStr(name, ".txt", CompareMethod::Text); txt != 0) {
        name = name.substr(0, txt - 1);
        if (automation::equalsNoCase(name, "schema")) return {};
    }
    return name;
}

// A driver's table catalogue of a file source, read the way the ODBC drivers' catalogues are
// read: the source must open, its catalogue must be readable.
std::shared_ptr<automation::Collection> readDriverCatalogue(const MessageSink& messages, const std::string& database,
                                                            bool opens,
                                                            const std::function<std::vector<std::string>()>& read) {
    if (!opens) {
        messages.Show("Cannot open database " + database);
        return nullptr;
    }
    std::vector<std::string> rows;
    try {
        rows = read();
    } catch (const jet::Error&) {
        messages.Show("Cannot get table list from database " + database);
        return nullptr;
    }
    DistinctNames tables;
    for (const auto& row : rows)
        if (const std::string name = catalogueTableName(row); !name.empty()) tables.add(name);
    return tables.names();
}

bool fileOpens(const std::string& path) { return automation::checkFile(path, R_OK).usable(); }

bool folderOpens(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

std::shared_ptr<automation::Collection> htmlTables(const MessageSink& messages, const std::string& database) {
    const std::string path = textBefore(database, "*.htm");
    std::array<char, kHtmlNamesBufferSize + 1> names{};
    const std::int32_t result = GetTablesFromHTML(path.c_str(), names.data());
    if (result < 0) {
        messages.Show(NativeErrorText(result));
        return nullptr;
    }
    if (result != 0) return nullptr;
    auto tables = std::make_shared<automation::Collection>();
    const std::string text(names.data());
    // A page without tables lists none (not one table without a name).
    if (text.empty()) return tables;
    for (const auto& name : SplitList(text, ",")) tables->add(automation::Variant(name));
    return tables;
}

}  // namespace

std::shared_ptr<automation::Collection> GetFileSourceTables(const std::string& database, const MessageSink& messages) {
    if (containsNoCase(database, ".xls"))
        return readDriverCatalogue(messages, database, fileOpens(database),
                                   [&] { return jet::workbookTables(database); });
    // The text driver's way is told apart before the file-name way, which any "*" takes.
    if (containsNoCase(database, "*.txt2")) {
        const std::string folder = textBefore(database, "*.txt");
        return readDriverCatalogue(messages, database, folderOpens(folder),
                                   [&] { return jet::textFolderTables(folder); });
    }
    if (containsNoCase(database, ".htm")) return htmlTables(messages, database);
    if (database.find('*') != std::string::npos) return ListFilesAsTables(database, messages);
    messages.Show("Cannot get table list from database " + database);
    return nullptr;
}

std::shared_ptr<automation::Collection> ListFilesAsTables(const std::string& pattern, const MessageSink& messages) {
    const std::size_t separator = pattern.find_last_of("/\\");
    const std::string folder = separator == std::string::npos ? "." : pattern.substr(0, separator);
    const std::string namePattern = separator == std::string::npos ? pattern : pattern.substr(separator + 1);
    std::vector<std::string> files;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code typeError;
        const std::string fileName = entry->path().filename().string();
        if (entry->is_regular_file(typeError) &&
            ::fnmatch(namePattern.c_str(), fileName.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0)
            files.push_back(fileName);
    }
    if (error) {
        // A folder that cannot be read (or is gone) is no folder without tables.
        messages.Show("cannot get table names for " + pattern);
        return nullptr;
    }
    std::sort(files.begin(), files.end());
    auto tables = std::make_shared<automation::Collection>();
    for (const auto& fileName : files) {
        const std::size_t dot = fileName.find('.');
        const std::string name = fileName.substr(0, dot);
        if (dot != std::string::npos && automation::equalsNoCase(name, "schema")) continue;
        tables->add(automation::Variant(name));
    }
    return tables;
}

}  // namespace zelk
