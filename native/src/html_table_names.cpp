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

}  // namespace

void HtmlTableNames::take(const HtmlToken& token) {
    const HtmlTokenKind kind = token.kind;
    if (kind == HtmlTokenKind::Text) {
        if (state_ == State::InCaption || state_ == State::InFirstRow) keptText_ = cutText(token.text, kHtmlKeptTextChars);
        return;
    }
    if (!token.closing) {
        if (kind == HtmlTokenKind::Table) {
            state_ = State::InTable;
        } else if (state_ == State::InTable && kind == HtmlTokenKind::Caption) {
            state_ = State::InCaption;
        } else if (state_ == State::InTable && kind == HtmlTokenKind::Row) {
            state_ = State::InFirstRow;
        }
        return;
    }
    if ((state_ == State::InCaption && kind == HtmlTokenKind::Caption) ||
        (state_ == State::InFirstRow && kind == HtmlTokenKind::Row)) {
        appendKeptText();
        state_ = State::NameTaken;
    } else if (state_ == State::NameTaken && kind == HtmlTokenKind::Table) {
        state_ = State::Outside;
    }
}

void HtmlTableNames::appendKeptText() {
    const size_t separator = names_.empty() ? 0 : 1;
    if (names_.size() + separator + keptText_.size() >= kHtmlNamesBufferSize) return;
    if (separator) names_ += ',';
    names_ += keptText_;
}

void readHtmlTableNames(std::string_view path, std::string& names) {
    CFile file = openCFile(std::string(path), "rb");
    if (!file) raiseError(ErrorCode::CannotOpenFile, path);
    HtmlTokenizer tokens(file.get());
    HtmlTableNames tables;
    for (;;) {
        const HtmlToken token = tokens.next();
        names = tables.names();
        if (token.kind == HtmlTokenKind::EndOfFile) return;
        if (token.kind == HtmlTokenKind::ReadError) raiseError(ErrorCode::CannotReadFile, path);
        if (token.kind == HtmlTokenKind::Unbalanced) raiseError(ErrorCode::UnbalancedTag, path);
        tables.take(token);
    }
}

}  // namespace vumo
