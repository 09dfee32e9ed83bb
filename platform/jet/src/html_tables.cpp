/*
 * Parses a page with Gumbo and returns the captions and cell texts of its tables in document
 * order. The page first has its stray bytes marked, so the parser gets well-formed UTF-8; the tree
 * is then walked with an explicit stack, and a TableReader turns a table node into a name and
 * rows. Cell text is gathered with blanks collapsed, and the marks are turned back into bytes
 * last. The reader is told whether marking took place, so a page that was all UTF-8 skips that
 * last step.
 */
#include "jet/html_tables.h"

#include <gumbo.h>

#include <memory>
#include <new>

namespace jet {
namespace {

// Bytes that are no UTF-8 cross the parser (which reads UTF-8 only) as private-use
// characters of their own, U+10FE80 to U+10FEFF, and come out as the bytes they were.
constexpr char32_t kRawByteBase = 0x10FE00;

unsigned char byteAt(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

// The length of the well-formed UTF-8 character at i, or 0.
std::size_t utf8Length(std::string_view text, std::size_t i) {
    const unsigned char lead = byteAt(text, i);
    if (lead < 0x80) return 1;
    // C0 and C1 could only start overlong forms, and F5 upwards would pass U+10FFFF, so these
    // leads give 0, as does a continuation byte standing alone.
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || i + length > text.size()) return 0;
    // The shift leaves the payload bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. For C3 A9 that is 3, then 3 << 6 | 0x29 = U+00E9.
    char32_t cp = lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length; ++k) {
        if ((byteAt(text, i + k) & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (byteAt(text, i + k) & 0x3F);
    }
    // Indexed by length: a smaller value is an overlong form, such as E0 80 80, which decodes to
    // 0. Surrogates are refused too, so ED A0 80 (U+D800) counts as three stray bytes.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

// Right just for U+10000 and above, which the marks satisfy. Byte E9 becomes U+10FEE9, written F4
// 8F BB A9.
void appendFourByteUtf8(std::string& out, char32_t cp) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

// The page with its stray bytes marked; nullopt when it is all UTF-8.
std::optional<std::string> markRawBytes(std::string_view html) {
    std::optional<std::string> marked;
    for (std::size_t i = 0; i < html.size();) {
        const std::size_t length = utf8Length(html, i);
        // The copy starts at the first stray byte and takes over the text before it, so a page
        // that is all UTF-8 is not copied.
        if (length == 0 && !marked) marked.emplace(html.substr(0, i));
        if (length == 0) {
            appendFourByteUtf8(*marked, kRawByteBase + byteAt(html, i));
            // Moves on by one byte, not by the length the lead promised, so a good character right
            // after a broken sequence is still recognised.
            ++i;
            continue;
        }
        if (marked) marked->append(html.substr(i, length));
        i += length;
    }
    return marked;
}

void unmarkRawBytes(std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8Length(text, i);
        const char32_t cp =
            length == 4 ? (char32_t{byteAt(text, i)} & 0x07) << 18 | (char32_t{byteAt(text, i + 1)} & 0x3F) << 12 |
                              (char32_t{byteAt(text, i + 2)} & 0x3F) << 6 | (char32_t{byteAt(text, i + 3)} & 0x3F)
                        : 0;
        // The range starts at 0x80 because ASCII bytes are well-formed and so are not marked.
        if (cp >= kRawByteBase + 0x80 && cp <= kRawByteBase + 0xFF) {
            out += static_cast<char>(cp - kRawByteBase);
            i += 4;
        } else {
            // Other characters go over byte by byte; a continuation byte met here has length 0 and
            // is copied the same way.
            out += text[i++];
        }
    }
    text = std::move(out);
}

// A blank's width in bytes at i (U+00A0, the &nbsp; character, counts), or 0.
std::size_t blankWidth(std::string_view text, std::size_t i) {
    switch (text[i]) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '\f':
    case '\v': return 1;
    // At the last byte substr yields one character, which cannot equal the pair, so a lone C2 at
    // the end is no blank.
    default: return text.substr(i, 2) == "\xC2\xA0" ? 2 : 0;
    }
}

// Appends text with each run of blanks made one blank, and none at the start.
void appendCollapsed(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t width = blankWidth(text, i)) {
            // Looking at out rather than at text lets the rule hold across calls: "a " followed by
            // " b" gives "a b".
            if (!out.empty() && out.back() != ' ') out += ' ';
            i += width;
        } else {
            out += text[i++];
        }
    }
}

bool isElement(const GumboNode* node, GumboTag tag) {
    return node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == tag;
}

// The node's union holds children for these types alone; for text or comments the result is null
// and callers must test it.
const GumboVector* childrenOf(const GumboNode* node) {
    switch (node->type) {
    case GUMBO_NODE_DOCUMENT: return &node->v.document.children;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: return &node->v.element.children;
    default: return nullptr;
    }
}

const GumboNode* childAt(const GumboVector& children, unsigned i) {
    return static_cast<const GumboNode*>(children.data[i]);
}

// Pushes the children so that they come off the stack in their order.
void pushChildren(std::vector<const GumboNode*>& stack, const GumboNode* node) {
    if (const GumboVector* children = childrenOf(node))
        for (unsigned i = children->length; i-- > 0;) stack.push_back(childAt(*children, i));
}

// Its one field is fixed at construction, so a single reader serves all tables of the page.
class TableReader {
public:
    explicit TableReader(bool rawBytes) : rawBytes_(rawBytes) {}

    HtmlTable read(const GumboNode* table) const {
        HtmlTable result;
        std::string caption;
        const GumboVector& children = table->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            const GumboNode* child = childAt(children, i);
            // The first caption with any text wins; an empty one leaves the place open for a later
            // one.
            if (isElement(child, GUMBO_TAG_CAPTION) && caption.empty())
                caption = textOf(child);
            else if (isElement(child, GUMBO_TAG_TR))
                result.rows.push_back(rowOf(child));
            else if (isElement(child, GUMBO_TAG_THEAD) || isElement(child, GUMBO_TAG_TBODY) ||
                     isElement(child, GUMBO_TAG_TFOOT))
                addRows(child, result.rows);
        }
        // The fallback needs a first row with at least one cell; otherwise the name stays empty.
        result.name = std::move(caption);
        if (result.name.empty() && !result.rows.empty() && !result.rows.front().empty())
            result.name = result.rows.front().back();
        return result;
    }

private:
    void addRows(const GumboNode* section, std::vector<std::vector<std::string>>& rows) const {
        const GumboVector& children = section->v.element.children;
        for (unsigned i = 0; i < children.length; ++i)
            if (isElement(childAt(children, i), GUMBO_TAG_TR)) rows.push_back(rowOf(childAt(children, i)));
    }

    // A cell gives one text whatever its column span, so rows may differ in length.
    std::vector<std::string> rowOf(const GumboNode* row) const {
        std::vector<std::string> cells;
        const GumboVector& children = row->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            const GumboNode* cell = childAt(children, i);
            if (isElement(cell, GUMBO_TAG_TD) || isElement(cell, GUMBO_TAG_TH)) cells.push_back(textOf(cell));
        }
        return cells;
    }

    // The texts under the node, a table nested in it left out; a line break and the start
    // and end of a paragraph part words. A null entry on the stack stands for a blank.
    std::string textOf(const GumboNode* node) const {
        std::string text;
        // An explicit stack keeps deeply nested markup from using up the call stack.
        std::vector<const GumboNode*> stack{node};
        while (!stack.empty()) {
            const GumboNode* next = stack.back();
            stack.pop_back();
            if (!next) {
                appendCollapsed(text, " ");
                continue;
            }
            if (next->type == GUMBO_NODE_TEXT || next->type == GUMBO_NODE_WHITESPACE ||
                next->type == GUMBO_NODE_CDATA) {
                appendCollapsed(text, next->v.text.text);
                continue;
            }
            if (next != node && isElement(next, GUMBO_TAG_TABLE)) continue;
            // The blank before is added at once; the null is pushed beneath the children and so
            // comes off after them. "<p>a</p><p>b</p>" gives "a b", as the blanks in between
            // collapse.
            if (isElement(next, GUMBO_TAG_BR) || isElement(next, GUMBO_TAG_P)) {
                appendCollapsed(text, " ");
                stack.push_back(nullptr);
            }
            pushChildren(stack, next);
        }
        // Collapsing leaves at most one blank at the end, so one pop is enough.
        if (!text.empty() && text.back() == ' ') text.pop_back();
        if (rawBytes_) unmarkRawBytes(text);
        return text;
    }

    bool rawBytes_;
};

// The default options serve here although the parse used a copy, because the copy differs in
// max_errors alone and shares the allocator functions.
struct GumboOutputDeleter {
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

}  // namespace

std::vector<HtmlTable> readHtmlTables(std::string_view html) {
    // Owns the bytes that page views, so it is declared ahead of the parser's output and outlives
    // it.
    const std::optional<std::string> marked = markRawBytes(html);
    const std::string_view page = marked ? std::string_view(*marked) : html;
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;  // the page is read as browsers read it; its faults need no list
    const std::unique_ptr<GumboOutput, GumboOutputDeleter> output(
        gumbo_parse_with_options(&options, page.data(), page.size()));
    if (!output) throw std::bad_alloc();

    const TableReader reader(marked.has_value());
    std::vector<HtmlTable> tables;
    std::vector<const GumboNode*> stack{output->document};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        // A table that was read is not descended into, so a table nested in it gets no entry of
        // its own.
        if (isElement(node, GUMBO_TAG_TABLE))
            tables.push_back(reader.read(node));
        else
            pushChildren(stack, node);
    }
    return tables;
}

}  // namespace jet
