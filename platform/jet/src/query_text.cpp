/*
 * Turns the SQL text entered for a query into SQLite text, a list of parameters and a query type.
 * A leading PARAMETERS clause is read first, and the statement after it is tokenized on its own.
 * Parameter references then become the markers ?1, ?2 and so on, before the Jet forms are
 * translated. The list starts with the declared parameters and grows by undeclared ones as they
 * are met, so its order is the numbering of the markers. The type is judged from the entered
 * statement and its translation together, and text that does not fit raises jet::Error.
 */
#include "jet/query_text.h"

#include "automation/vb_text.h"
#include "jet/error.h"
#include "jet/jet_forms.h"
#include "sql_scanner.h"

#include <algorithm>
#include <array>
#include <optional>

namespace jet {
namespace {

using sql::Token;
using sql::TokenKind;

constexpr const char* kParameterSyntax = "Syntax error in PARAMETER clause.";

struct TypeWord {
    std::string_view word;
    DaoType type;
};

// The type words of a PARAMETERS clause: Jet's SQL names and their synonyms, and DAO's own words.
constexpr std::array<TypeWord, 47> kTypeWords{{
    {"BIT", dbBoolean},
    {"BOOLEAN", dbBoolean},
    {"LOGICAL", dbBoolean},
    {"LOGICAL1", dbBoolean},
    {"YESNO", dbBoolean},
    {"BYTE", dbByte},
    {"INTEGER1", dbByte},
    {"TINYINT", dbByte},
    {"SHORT", dbInteger},
    {"SMALLINT", dbInteger},
    {"INTEGER2", dbInteger},
    {"LONG", dbLong},
    {"INT", dbLong},
    {"INTEGER", dbLong},
    {"INTEGER4", dbLong},
    {"COUNTER", dbLong},
    {"CURRENCY", dbCurrency},
    {"MONEY", dbCurrency},
    {"SINGLE", dbSingle},
    {"REAL", dbSingle},
    {"FLOAT4", dbSingle},
    {"IEEESINGLE", dbSingle},
    {"DOUBLE", dbDouble},
    {"FLOAT", dbDouble},
    {"FLOAT8", dbDouble},
    {"IEEEDOUBLE", dbDouble},
    {"NUMBER", dbDouble},
    {"DATETIME", dbDate},
    {"DATE", dbDate},
    {"TIME", dbDate},
    {"TIMESTAMP", dbDate},
    {"BINARY", dbBinary},
    {"VARBINARY", dbBinary},
    {"TEXT", dbText},
    {"CHAR", dbText},
    {"VARCHAR", dbText},
    {"STRING", dbText},
    {"ALPHANUMERIC", dbText},
    {"LONGBINARY", dbLongBinary},
    {"OLEOBJECT", dbLongBinary},
    {"MEMO", dbMemo},
    {"LONGTEXT", dbMemo},
    {"NOTE", dbMemo},
    {"GUID", dbGUID},
    {"BIGINT", dbBigInt},
    {"DECIMAL", dbDecimal},
    {"NUMERIC", dbDecimal},
}};

// Compares without regard to case, so Text and TEXT both give dbText. An unknown word gives
// nothing, which the caller turns into a syntax error.
std::optional<DaoType> typeOfWord(std::string_view word) {
    for (const TypeWord& row : kTypeWords)
        if (automation::equalsNoCase(row.word, word)) return row.type;
    return std::nullopt;
}

// A text with its tokens, walked by index. It only views the text, which must outlive it. The word
// and punctuation tests accept an index past the end and answer false; textAt needs a valid one.
class Tokens {
public:
    explicit Tokens(std::string_view text) : text_(text), tokens_(sql::tokenize(text)) {}

    std::string_view text() const { return text_; }
    const std::vector<Token>& all() const { return tokens_; }
    // The search starts after the index given, and -1 as an unsigned number wraps to 0 when one is
    // added, so token 0 is included.
    std::size_t first() const { return sql::nextSignificant(tokens_, static_cast<std::size_t>(-1)); }
    std::size_t next(std::size_t i) const { return sql::nextSignificant(tokens_, i); }
    std::size_t previous(std::size_t i) const { return sql::previousSignificant(tokens_, i); }
    bool isEnd(std::size_t i) const { return i >= tokens_.size(); }
    bool isWord(std::size_t i, std::string_view word) const {
        return !isEnd(i) && sql::isWord(text_, tokens_[i], word);
    }
    bool isPunct(std::size_t i, char c) const { return !isEnd(i) && sql::isPunct(text_, tokens_[i], c); }
    std::string_view textAt(std::size_t i) const { return sql::textOf(text_, tokens_[i]); }

private:
    std::string_view text_;
    std::vector<Token> tokens_;
};

bool sameName(std::string_view a, std::string_view b) { return automation::equalsNoCase(a, b); }

// The declarations of a leading PARAMETERS clause, and where the statement after it begins.
struct Declarations {
    std::vector<QueryTextParameter> parameters;
    // Counted in bytes of the entered text; it stays 0 when there is no clause, and the whole text
    // is then the statement.
    std::size_t bodyOffset = 0;
};

// Reads pairs of name and type up to the semicolon that must end the clause. "PARAMETERS [From]
// DateTime, n Long; SELECT 1" declares From as dbDate and n as dbLong, and the body starts right
// after the semicolon.
Declarations readDeclarations(const Tokens& tokens) {
    Declarations declared;
    std::size_t i = tokens.first();
    if (!tokens.isWord(i, "parameters")) return declared;
    for (;;) {
        i = tokens.next(i);
        if (tokens.isEnd(i)) throw Error(kParameterSyntax);
        const Token& nameToken = tokens.all()[i];
        if (nameToken.kind != TokenKind::Word && nameToken.kind != TokenKind::Bracket &&
            nameToken.kind != TokenKind::QuotedName)
            throw Error(kParameterSyntax);
        const std::string name = sql::unquoteName(tokens.textAt(i));
        i = tokens.next(i);
        if (tokens.isEnd(i) || tokens.all()[i].kind != TokenKind::Word) throw Error(kParameterSyntax);
        const auto type = typeOfWord(tokens.textAt(i));
        if (!type || name.empty()) throw Error(kParameterSyntax);
        // Names are compared without case, as references are later, so From and FROM would be the
        // same parameter.
        const bool repeated = std::any_of(declared.parameters.begin(), declared.parameters.end(),
                                          [&](const QueryTextParameter& p) { return sameName(p.name, name); });
        if (repeated) throw Error(kParameterSyntax);
        declared.parameters.push_back({name, *type, true});
        i = tokens.next(i);
        // The size is skipped and not recorded: Text (50) is declared as plain dbText.
        if (tokens.isPunct(i, '(')) {  // a size, as in Text (50)
            while (!tokens.isEnd(i) && !tokens.isPunct(i, ')')) i = tokens.next(i);
            i = tokens.next(i);
        }
        if (tokens.isPunct(i, ';')) {
            declared.bodyOffset = tokens.all()[i].end;
            return declared;
        }
        if (!tokens.isPunct(i, ',')) throw Error(kParameterSyntax);
    }
}

// The parameter's name when token i refers to one: :name, @name, $name, or [name] of a
// declared parameter that is not part of a qualified name.
std::optional<std::string> parameterReference(const Tokens& tokens, std::size_t i,
                                              const std::vector<QueryTextParameter>& parameters) {
    const Token& token = tokens.all()[i];
    const std::string_view written = tokens.textAt(i);
    // Looks at the very next token and requires it to touch the colon, so :name is a reference and
    // a colon followed by a blank is not.
    if (token.kind == TokenKind::Punct && written == ":" && i + 1 < tokens.all().size()) {
        const Token& after = tokens.all()[i + 1];
        if (after.kind == TokenKind::Word && after.begin == token.end) return std::string(tokens.textAt(i + 1));
    }
    // The sign and the name form one token here; a lone @ or $ has no name and is left as written.
    if (token.kind == TokenKind::Word && written.size() > 1 && (written[0] == '@' || written[0] == '$'))
        return std::string(written.substr(1));
    // A dot on either side makes the bracket part of a qualified name: in [Orders].[Id] neither is
    // a parameter, even if Id is declared.
    if (token.kind == TokenKind::Bracket && !tokens.isPunct(tokens.previous(i), '.') &&
        !tokens.isPunct(tokens.next(i), '.')) {
        const std::string name = sql::unquoteName(written);
        // Parameters that were met only as :name do not count here, so an earlier :Id does not
        // turn the column [Id] into a parameter.
        for (const QueryTextParameter& parameter : parameters)
            if (parameter.declared && sameName(parameter.name, name)) return name;
    }
    return std::nullopt;
}

// Finds the parameter by name or appends it as undeclared text. Repeated references thus share one
// position; it counts from zero, and the caller adds one.
std::size_t positionOf(std::vector<QueryTextParameter>& parameters, const std::string& name) {
    for (std::size_t k = 0; k < parameters.size(); ++k)
        if (sameName(parameters[k].name, name)) return k;
    parameters.push_back({name, dbText, false});
    return parameters.size() - 1;
}

// The statement with each parameter reference written "?n".
std::string numberReferences(const Tokens& tokens, std::vector<QueryTextParameter>& parameters) {
    std::string out;
    const auto& all = tokens.all();
    // Visits every token, blanks included, so that the rest of the statement is copied as written.
    // With From declared, "d > [From] AND n = :n OR m = @N" becomes "d > ?1 AND n = ?2 OR m = ?2".
    for (std::size_t i = 0; i < all.size(); ++i) {
        // A bare marker has no name to list and would mix with the numbers given out here.
        if (tokens.isPunct(i, '?'))
            throw Error("A query definition names its parameters: write :name or a declared [name] in place of ?");
        if (auto name = parameterReference(tokens, i, parameters)) {
            out += "?" + std::to_string(positionOf(parameters, *name) + 1);
            if (tokens.isPunct(i, ':')) ++i;  // the name after the colon
            continue;
        }
        out += tokens.textAt(i);
    }
    return out;
}

// The statement's verb: its first word, or after a WITH clause the first verb outside it.
std::string verbOf(const Tokens& tokens) {
    const std::size_t first = tokens.first();
    if (tokens.isEnd(first)) return "";
    if (tokens.isPunct(first, '{')) return "{";
    if (!tokens.isWord(first, "with")) return automation::UCase(tokens.textAt(first));
    // Only words outside parentheses count: "WITH a AS (SELECT 1) INSERT ..." gives INSERT, as the
    // SELECT stands at depth 1.
    int depth = 0;
    for (std::size_t i = first; !tokens.isEnd(i); i = tokens.next(i)) {
        if (tokens.isPunct(i, '(')) ++depth;
        if (tokens.isPunct(i, ')')) --depth;
        if (depth != 0) continue;
        for (const char* verb : {"SELECT", "VALUES", "INSERT", "REPLACE", "UPDATE", "DELETE"})
            if (tokens.isWord(i, verb)) return verb;
    }
    // No verb followed the clause; typeOf knows no such verb and reports an error.
    return "WITH";
}

// Operators within parentheses belong to subqueries, so a SELECT from a parenthesized UNION
// remains a plain select.
bool hasCompoundOperator(const Tokens& tokens) {
    int depth = 0;
    for (std::size_t i = tokens.first(); !tokens.isEnd(i); i = tokens.next(i)) {
        if (tokens.isPunct(i, '(')) ++depth;
        if (tokens.isPunct(i, ')')) --depth;
        if (depth == 0 && (tokens.isWord(i, "union") || tokens.isWord(i, "except") || tokens.isWord(i, "intersect")))
            return true;
    }
    return false;
}

DaoQueryType typeOf(const Tokens& tokens, const std::string& sqliteText) {
    const std::string verb = verbOf(tokens);
    if (verb == "SELECT" || verb == "VALUES") {
        const Tokens translated(sqliteText);
        // Only the translation shows a make-table query, as its entered text starts with SELECT.
        // An entered CREATE has the verb CREATE and is classed as data definition further down.
        if (translated.isWord(translated.first(), "create")) return dbQMakeTable;  // SELECT ... INTO
        return hasCompoundOperator(tokens) ? dbQSetOperation : dbQSelect;
    }
    if (verb == "INSERT" || verb == "REPLACE") return dbQAppend;
    if (verb == "UPDATE") return dbQUpdate;
    if (verb == "DELETE") return dbQDelete;
    if (verb == "CREATE" || verb == "DROP" || verb == "ALTER") return dbQDDL;
    if (verb == "TRANSFORM")
        throw Error("Crosstab queries (TRANSFORM ... PIVOT) cannot be kept in a desktop database.");
    if (verb == "EXEC" || verb == "EXECUTE" || verb == "CALL" || verb == "{")
        throw Error("Pass-through queries cannot be kept in a desktop database: its queries run in the file itself.");
    throw Error("A query definition is a SELECT, INSERT, UPDATE, DELETE or data-definition statement.");
}

// The table name of a translated make-table query: the text between "CREATE TABLE" and "AS".
std::string madeTableOf(const std::string& sqliteText) {
    const Tokens tokens(sqliteText);
    // Steps from CREATE over TABLE to the first token of the name.
    const std::size_t name = tokens.next(tokens.next(tokens.first()));
    std::size_t as = name;
    while (!tokens.isEnd(as) && !tokens.isWord(as, "as")) as = tokens.next(as);
    if (tokens.isEnd(name) || tokens.isEnd(as)) return "";
    // Ends at the last significant token before AS, which leaves out the blanks between. The name
    // keeps its brackets or quotes.
    const std::size_t end = tokens.all()[tokens.previous(as)].end;
    return std::string(tokens.text().substr(tokens.all()[name].begin, end - tokens.all()[name].begin));
}

}  // namespace

QueryText parseQueryText(std::string_view entered) {
    // The temporary Tokens is gone after this line; the declarations hold copies of the names and
    // an offset, so nothing refers to it.
    Declarations declared = readDeclarations(Tokens(entered));
    const Tokens body(entered.substr(declared.bodyOffset));
    QueryText query;
    query.parameters = std::move(declared.parameters);
    // the forms are translated after numbering, so that [name] references are gone first
    query.sqliteText = rewriteJetForms(sql::trimBlanks(numberReferences(body, query.parameters)));
    // Has to follow the translation, since typeOf looks at both texts.
    query.type = typeOf(body, query.sqliteText);
    if (query.type == dbQMakeTable) query.madeTable = madeTableOf(query.sqliteText);
    return query;
}

// A make-table query gives false although it is entered as a SELECT, because its rows go into the
// new table.
bool returnsRows(DaoQueryType type) { return type == dbQSelect || type == dbQSetOperation; }

}  // namespace jet
