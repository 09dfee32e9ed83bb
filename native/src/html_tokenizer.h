#pragma once
// A small HTML tokenizer that knows five tags (TABLE, CAPTION, TR, TH, TD) and nothing of
// entities, comments or attributes: tags, texts, the end of the file and unbalanced brackets.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace vumo {

enum class HtmlTokenKind : int32_t {
    Text = 0,
    Table = 1,
    Caption = 2,
    Row = 3,
    HeaderCell = 4,
    Cell = 5,
    OtherTag = 99,
    EndOfFile = -100,
    ReadError = -1,
    Unbalanced = -2,
};

struct HtmlToken {
    HtmlTokenKind kind = HtmlTokenKind::EndOfFile;
    bool closing = false;  // a tag whose word started with "/"
    std::string text;      // the token's characters, at most kHtmlTokenChars of them
};

constexpr size_t kHtmlTokenChars = 999;
constexpr size_t kHtmlTagWordChars = 99;

// The kind of a tag word, compared without regard to case; OtherTag for any other word.
HtmlTokenKind htmlTagId(std::string_view word);

// Reads tokens from an open file, character by character; does not own the file.
class HtmlTokenizer {
public:
    explicit HtmlTokenizer(std::FILE* file) : file_(file) {}
    HtmlToken next();

private:
    HtmlToken readTag();
    HtmlToken readText(int first);
    HtmlToken endOfInput() const;
    void keep(std::string& text, int c) const;

    std::FILE* file_;
};

}  // namespace vumo
