/*
 * Extracts the outermost tables of an HTML page as rows of plain text. readHtmlTables() cuts the
 * page into text and tags, skipping comments, and feeds both in page order to a TableCollector,
 * whose state decides whether text belongs to a caption, a cell or nothing. Closing a table
 * finishes its open cell and sets its name; take() hands over the result and must come last.
 */
#include "html_table_reader.h"

#include <cstdlib>

#include "jet/error.h"
#include "sql_scanner.h"

namespace jet {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Encodes the code point as UTF-8: U+00E9 takes the two-byte branch and becomes C3 A9. Values from
// 0x110000 up append nothing.
void appendCodePoint(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Appends text with its entities decoded and its runs of blanks made one blank.
void appendText(std::string& out, std::string_view text) {
    static const std::pair<std::string_view, std::string_view> named[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isBlank(c)) {
            // Looking at what was already written makes runs collapse even across separate calls,
            // and drops blanks at the start.
            if (!out.empty() && out.back() != ' ') out += ' ';
            continue;
        }
        if (c == '&') {
            const std::size_t semicolon = text.find(';', i);
            // At most nine characters may stand between '&' and ';', so a stray ampersand is not
            // paired with a distant semicolon. An entity that is not decoded stays in the output
            // as written.
            if (semicolon != std::string_view::npos && semicolon - i <= 10) {
                const std::string_view entity = text.substr(i + 1, semicolon - i - 1);
                bool decoded = false;
                if (!entity.empty() && entity[0] == '#') {
                    // Skips "#" or "#x": "&#65;" and "&#x41;" both give "A". With no digits, as in
                    // "&#;", nothing is decoded.
                    const std::string digits(entity.substr(entity.size() > 1 && (entity[1] | 0x20) == 'x' ? 2 : 1));
                    char* end = nullptr;
                    const unsigned long cp = std::strtoul(digits.c_str(), &end, entity.size() > 1 && (entity[1] | 0x20) == 'x' ? 16 : 10);
                    if (!digits.empty() && *end == '\0') appendCodePoint(out, cp), decoded = true;
                } else {
                    for (const auto& [name, value] : named)
                        if (sql::equalsNoCase(entity, name)) out += value, decoded = true;
                }
                if (decoded) {
                    i = semicolon;
                    continue;
                }
            }
        }
        out += c;
    }
}

std::string finished(std::string text) { return std::string(sql::trimBlanks(text)); }

// Collects only at depth 1. The tags and text of a nested table are ignored, and the outer cell
// goes on after it, since inCell_ is left alone.
class TableCollector {
public:
    void tag(std::string_view word, bool closing) {
        if (sql::equalsNoCase(word, "table")) return closing ? closeTable() : openTable();
        if (depth_ != 1) return;
        if (sql::equalsNoCase(word, "caption")) {
            // A new cell, row or caption ends the open cell, so closing tags may be missing:
            // "<tr><td>a<td>b" gives the row "a", "b". For a row this must happen before the new
            // one is added, or the cell would land in the wrong row.
            endCell();
            inCaption_ = !closing;
        } else if (sql::equalsNoCase(word, "tr")) {
            endCell();
            if (!closing) tables_.back().rows.emplace_back();
        } else if (sql::equalsNoCase(word, "td") || sql::equalsNoCase(word, "th")) {
            endCell();
            if (!closing) {
                // A cell without a preceding row tag gets a row of its own, so endCell() has a row
                // to append to.
                if (tables_.back().rows.empty()) tables_.back().rows.emplace_back();
                inCell_ = true;
            }
        } else if (sql::equalsNoCase(word, "br") || sql::equalsNoCase(word, "p")) {
            // Keeps words apart: "a<br>b" reads "a b".
            text(" ");
        }
    }

    void text(std::string_view text) {
        if (depth_ != 1) return;
        if (inCaption_) appendText(caption_, text);
        else if (inCell_) appendText(cell_, text);
    }

    // Tables still open at the end of the page are closed here, so their last cell is kept.
    std::vector<HtmlTable> take() {
        while (depth_ > 0) closeTable();
        return std::move(tables_);
    }

private:
    void openTable() {
        if (++depth_ != 1) return;
        tables_.emplace_back();
        caption_.clear();
    }

    void closeTable() {
        if (depth_ == 0) return;
        if (depth_-- != 1) return;
        endCell();
        inCaption_ = false;
        HtmlTable& table = tables_.back();
        table.name = finished(caption_);
        if (table.name.empty() && !table.rows.empty() && !table.rows.front().empty()) table.name = table.rows.front().back();
    }

    void endCell() {
        if (!inCell_) return;
        tables_.back().rows.back().push_back(finished(std::move(cell_)));
        // The text was moved from; clear() puts the string back into a known empty state for the
        // next cell.
        cell_.clear();
        inCell_ = false;
    }

    std::vector<HtmlTable> tables_;
    // Counts open tables; above zero, tables_.back() is the outermost one being filled.
    int depth_ = 0;
    bool inCaption_ = false;
    bool inCell_ = false;
    std::string caption_;
    std::string cell_;
};

}  // namespace

std::vector<HtmlTable> readHtmlTables(std::string_view html) {
    TableCollector collector;
    std::size_t i = 0;
    while (i < html.size()) {
        const std::size_t open = html.find('<', i);
        collector.text(html.substr(i, open == std::string_view::npos ? std::string_view::npos : open - i));
        if (open == std::string_view::npos) break;
        if (html.substr(open, 4) == "<!--") {
            const std::size_t end = html.find("-->", open + 4);
            if (end == std::string_view::npos) throw Error("an HTML comment is never closed");
            i = end + 3;
            continue;
        }
        std::size_t close = open + 1;
        char quote = '\0';
        // A '>' inside quotes does not end the tag, as in title="a>b". A '<' outside quotes, or
        // the end of the page, stops the scan and leads to the error below.
        while (close < html.size() && (quote != '\0' || html[close] != '>')) {
            if (quote != '\0' && html[close] == quote) quote = '\0';
            else if (quote == '\0' && (html[close] == '"' || html[close] == '\'')) quote = html[close];
            else if (quote == '\0' && html[close] == '<') break;
            ++close;
        }
        if (close >= html.size() || html[close] != '>')
            throw Error("unbalanced tag at byte " + std::to_string(open + 1));
        std::string_view inner = html.substr(open + 1, close - open - 1);
        const bool closing = !inner.empty() && inner.front() == '/';
        if (closing) inner.remove_prefix(1);
        // The word ends at a blank, '/' or '=', so "br/" gives "br" and "td class=x" gives "td".
        std::size_t wordEnd = 0;
        while (wordEnd < inner.size() && !isBlank(inner[wordEnd]) && inner[wordEnd] != '/' && inner[wordEnd] != '=') ++wordEnd;
        collector.tag(inner.substr(0, wordEnd), closing);
        i = close + 1;
    }
    return collector.take();
}

}  // namespace jet
