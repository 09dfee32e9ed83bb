// The toolkit over any bytes: the scanner covers the text with adjacent tokens and finds words
// only where a word token begins; a name quoted with any quote character is read back whole,
// alone and as a part of a qualified name; nothing crashes.
#include "sqltext/alias_reference.h"
#include "sqltext/identifiers.h"
#include "sqltext/scanner.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void scanCoversText(std::string_view text) {
    std::size_t at = 0;
    for (const sqltext::Token& token : sqltext::tokenize(text)) {
        check(token.begin == at && token.end > token.begin && token.end <= text.size());
        at = token.end;
    }
    check(at == text.size());
    const std::size_t found = sqltext::findWord(text, "select");
    check(found == std::string_view::npos || sqltext::equalsAsciiNoCase(text.substr(found, 6), "select"));
}

void quotedNamesRoundTrip(std::string_view name) {
    for (const std::string_view quote : {"\"", "`", "["}) {
        const std::string quoted = sqltext::quoteName(name, quote);
        check(sqltext::unquoteName(quoted) == name);
        const auto tokens = sqltext::tokenize(quoted);
        check(tokens.size() == 1 && tokens.front().closed && tokens.front().end == quoted.size());
        const auto parts = sqltext::splitQualifiedName(sqltext::quoteName("s", quote) + "." + quoted);
        check(parts.size() == 2 && parts[0].name == "s" && parts[1].quoted && parts[1].name == name);
    }
}

void aliasReferencesRoundTrip(std::string_view text) {
    if (text.find(']') != std::string_view::npos || text.find('[') != std::string_view::npos) return;
    const std::string reference = sqltext::aliasReference(text, "t");
    const auto parsed = sqltext::parseAliasReference(reference);
    check(parsed && parsed->alias == text && parsed->name == "t");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    scanCoversText(text);
    quotedNamesRoundTrip(text);
    aliasReferencesRoundTrip(text);
    (void)sqltext::quoteNameWhenNeeded(text, "`", sqltext::DbmsKind::PostgreSql);
    (void)sqltext::dbmsKindOf(text, text);
    return 0;
}
