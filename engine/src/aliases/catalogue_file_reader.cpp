/*
 * Loads a delimited text file into a client-side recordset. The first line fixes the columns, and
 * every later line is split, rejoined where parentheses were cut, padded with Nulls and loaded as
 * a row. A file that cannot be opened, or a line still too long after rejoining, ends the read
 * with an error.
 */
#include "aliases/catalogue_file_reader.h"

#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "base/file_errors.h"

#include <cerrno>
#include <fstream>
#include <vector>

namespace zelk {
namespace {

constexpr std::int32_t kCatalogueFieldSize = 255;

int openParentheses(const std::string& text) {
    int depth = 0;
    for (char c : text) depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    return depth;
}

// Joins the tokens that a separator inside parentheses split apart.
std::vector<std::string> rejoinParenthesised(const std::vector<std::string>& tokens, char sep) {
    // With ',' the tokens "NUMERIC(9" and "2)" leave depths 1 and 0, so they become the single
    // value "NUMERIC(9,2)".
    std::vector<std::string> joined;
    int depth = 0;
    for (const auto& token : tokens) {
        if (depth > 0) {
            joined.back() += sep;
            joined.back() += token;
        } else {
            joined.push_back(token);
        }
        // The floor of zero keeps a stray ")" from cancelling a later "(", which would leave that
        // value split.
        depth = std::max(0, depth + openParentheses(token));
    }
    return joined;
}

std::string withoutLineEnd(std::string line) {
    // The file is read in binary mode, so a CRLF line still ends in "\r" here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

std::shared_ptr<ado::Recordset> FileToRst(const std::string& fname, char sep) {
    std::ifstream file(fname, std::ios::binary);
    if (!file) RaiseFileError("open", fname, errno);
    std::string line;
    if (!std::getline(file, line)) return nullptr;

    auto recordset = ado::Recordset::create();
    recordset->setCursorLocation(ado::adUseClient);
    const std::vector<std::string> names = SplitTokens(withoutLineEnd(line), sep);
    for (const auto& name : names) recordset->fields().append(name, ado::adVarChar, kCatalogueFieldSize);
    recordset->open();

    while (std::getline(file, line)) {
        std::vector<std::string> tokens = SplitTokens(withoutLineEnd(line), sep);
        // Rejoining is tried only on a surplus, so a line that fits keeps its tokens even with
        // unbalanced parentheses.
        if (tokens.size() > names.size()) tokens = rejoinParenthesised(tokens, sep);
        if (tokens.size() > names.size())
            automation::raiseRuntimeError(automation::vb_error::kSubscriptOutOfRange,
                                          "A line of " + fname + " holds more values than the file has names.");
        // Values missing at the end of a short line stay Null.
        std::vector<automation::Variant> row(names.size(), automation::Variant::null());
        for (std::size_t i = 0; i < tokens.size(); ++i) row[i] = automation::Variant(std::move(tokens[i]));
        recordset->loadRow(std::move(row));
    }
    if (recordset->recordCount() > 0) {
        recordset->moveLast();
        recordset->moveNext();
    }
    return recordset;
}

}  // namespace zelk
