/*
 * Cuts a character stream into tags, texts and end or error tokens. next skips white space and
 * lets the first character decide: "<" leads to readTag, ">" is unbalanced, and anything else
 * starts a text. The file position is the only state between calls, so each reader must leave it
 * exactly where the next token begins.
 */
#include "html_tokenizer.h"

#include <array>

#include "text_copy.h"

namespace vumo {
namespace {

bool isHtmlSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The tag's word: from the character after "<" to the first white space, "=" or ">", without
// a leading "/". White space right after "<" leaves it empty.
std::string_view tagWord(std::string_view tag, bool& closing) {
    size_t end = 1;
    while (end < tag.size() && !isHtmlSpace(static_cast<unsigned char>(tag[end])) && tag[end] != '=' && tag[end] != '>')
        ++end;
    // "</td>" gives the word "/td", which becomes "td" with closing set; "<>" gives an empty word,
    // which htmlTagId turns into OtherTag.
    std::string_view word = tag.substr(1, end - 1);
    closing = !word.empty() && word.front() == '/';
    if (closing) word.remove_prefix(1);
    return word.substr(0, kHtmlTagWordChars);
}

}  // namespace

HtmlTokenKind htmlTagId(std::string_view word) {
    static constexpr std::array<std::pair<std::string_view, HtmlTokenKind>, 5> kTags = {{
        {"TABLE", HtmlTokenKind::Table},
        {"CAPTION", HtmlTokenKind::Caption},
        {"TR", HtmlTokenKind::Row},
        {"TH", HtmlTokenKind::HeaderCell},
        {"TD", HtmlTokenKind::Cell},
    }};
    for (const auto& [name, kind] : kTags) {
        if (equalsIgnoreCase(word, name)) return kind;
    }
    return HtmlTokenKind::OtherTag;
}

HtmlToken HtmlTokenizer::next() {
    int c = std::getc(file_);
    while (c != EOF && isHtmlSpace(c)) c = std::getc(file_);
    if (c == EOF) return endOfInput();
    if (c == '>') return {HtmlTokenKind::Unbalanced, false, ">"};
    if (c == '<') return readTag();
    return readText(c);
}

HtmlToken HtmlTokenizer::readTag() {
    HtmlToken token;
    token.text = "<";
    for (int c = std::getc(file_);; c = std::getc(file_)) {
        // A tag cut off by the end of the file is dropped, and the end or the read error is
        // reported in its place.
        if (c == EOF) return endOfInput();
        if (c == '<') return {HtmlTokenKind::Unbalanced, false, std::move(token.text)};
        keep(token.text, c);
        if (c == '>') break;
    }
    // In a tag beyond the kept length the ">" is missing from the text; tagWord then stops at the
    // end of the text.
    token.kind = htmlTagId(tagWord(token.text, token.closing));
    return token;
}

HtmlToken HtmlTokenizer::readText(int first) {
    HtmlToken token;
    token.kind = HtmlTokenKind::Text;
    for (int c = first;; c = std::getc(file_)) {
        // Text that runs up to the end of the file is not returned: a text token needs a "<" after
        // it.
        if (c == EOF) return endOfInput();
        if (c == '>') return {HtmlTokenKind::Unbalanced, false, std::move(token.text)};
        if (c == '<') {
            // The bracket belongs to the next token. Putting it back lets the following next() see
            // it and read the tag; one character of push-back is what C guarantees.
            std::ungetc(c, file_);
            break;
        }
        keep(token.text, c);
    }
    while (!token.text.empty() && isHtmlSpace(static_cast<unsigned char>(token.text.back()))) token.text.pop_back();
    return token;
}

HtmlToken HtmlTokenizer::endOfInput() const {
    // getc returns EOF both at the end and on a failure, and ferror tells the two apart.
    return {std::ferror(file_) ? HtmlTokenKind::ReadError : HtmlTokenKind::EndOfFile, false, {}};
}

// Characters beyond the token's room are read but not kept.
void HtmlTokenizer::keep(std::string& text, int c) const {
    if (text.size() < kHtmlTokenChars) text.push_back(static_cast<char>(c));
}

}  // namespace vumo
