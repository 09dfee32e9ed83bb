/*
 * Turns rows of the "UserFunctions" table into SQL functions on a SQLite connection.
 * ReadDefinitions fetches the rows; the constructor checks and registers each of them, then
 * compiles its expression into a prepared statement held beside its name and type. When SQLite
 * meets such a function in a query, it calls back with a pointer to that record, and the arguments
 * are bound, the statement stepped and its single value handed on. The records must therefore stay
 * in place for as long as the functions are registered, and the connection must still be open when
 * they are taken off.
 */
#include "sync/user_functions.h"

#include "zelk/blank_trimming.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_lists.h"
#include "zelk/text_values.h"

#include <algorithm>
#include <cctype>

namespace zelk {

// SQLite holds a raw pointer to this record as the function's user data, so it lives behind a
// unique_ptr: the vector may grow without moving it.
struct UserFunctions::Function {
    std::string name;
    std::string declaredType;
    int parameterCount = 0;
    sqlite3* database = nullptr;
    ado::sqlite::StatementPtr evaluation;  // the expression over "?1 AS first parameter"...
};

namespace {

using Function = UserFunctions::Function;

// The cast matters: isalpha and isalnum are undefined for negative values, which the bytes of
// non-ASCII text have where char is signed.
bool isIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentifierPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool isIdentifier(std::string_view text) {
    return !text.empty() && isIdentifierStart(text.front()) && std::all_of(text.begin(), text.end(), isIdentifierPart);
}

// Maps the type to its upper-case spelling, so "Boolean" gives "BOOLEAN"; anything else, such as
// "Date", gives an empty text, which registerFunction refuses.
std::string declaredTypeOf(std::string_view resultType) {
    for (const char* type : {"TEXT", "BOOLEAN", "INTEGER"})
        if (SameText(resultType, type)) return type;
    return {};
}

[[noreturn]] void refuse(const std::string& name, std::string_view why) {
    RaiseTextError("The user function " + name + " of UserFun.mdb cannot be used: " + std::string(why));
}

// The parameters are the columns of a one-row sub-select, so that the expression names them
// as it would name columns.
std::string evaluationText(const UserFunctionDefinition& definition) {
    // For parameters a and b and the expression a > b, the text is SELECT (a > b) FROM (SELECT ?1
    // AS a, ?2 AS b), with line breaks inside the first parentheses. Without parameters there is
    // no FROM part.
    std::string parameters;
    for (std::size_t i = 0; i < definition.parameters.size(); ++i)
        AppendItem(parameters, "?" + std::to_string(i + 1) + " AS " + definition.parameters[i], ", ");
    // The line break before the closing parenthesis ends a "--" comment at the end of the
    // expression, which would otherwise swallow the parenthesis and the FROM part.
    std::string text = "SELECT (\n" + definition.expression + "\n)";
    if (!parameters.empty()) text += " FROM (SELECT " + parameters + ")";
    return text;
}

// Parameter names go unquoted into the SELECT of evaluationText, so each must be a plain
// identifier, and two equal names would make the expression's reference to them ambiguous.
void checkParameters(const UserFunctionDefinition& definition) {
    for (std::size_t i = 0; i < definition.parameters.size(); ++i) {
        const std::string& parameter = definition.parameters[i];
        if (!isIdentifier(parameter)) refuse(definition.name, "its parameter \"" + parameter + "\" is no name.");
        for (std::size_t j = 0; j < i; ++j)
            if (SameText(definition.parameters[j], parameter))
                refuse(definition.name, "its parameter " + parameter + " is named twice.");
    }
}

ado::sqlite::StatementPtr compileEvaluation(sqlite3* database, const UserFunctionDefinition& definition) {
    const std::string text = evaluationText(definition);
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(database, text.c_str(), static_cast<int>(text.size()), &raw, &tail);
    // The handle takes ownership before any check, so that a refusal below finalizes the
    // statement; after a failed prepare the pointer is null.
    ado::sqlite::StatementPtr statement(raw);
    if (rc != SQLITE_OK) refuse(definition.name, sqlite3_errmsg(database));
    const bool restIsBlank = tail && std::all_of(tail, text.c_str() + text.size(),
                                                 [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    // An expression can close the parenthesis itself: "1), (2" would give two columns, and "1);
    // SELECT (2" would leave a second statement in the tail. Both are refused here.
    if (!statement || !restIsBlank || sqlite3_column_count(statement.get()) != 1)
        refuse(definition.name, "its expression is not one SQL expression.");
    if (!sqlite3_stmt_readonly(statement.get())) refuse(definition.name, "its expression changes data.");
    if (sqlite3_bind_parameter_count(statement.get()) != static_cast<int>(definition.parameters.size()))
        refuse(definition.name, "its expression holds parameter markers of its own.");
    return statement;
}

void reportError(sqlite3_context* context, const std::string& message) {
    sqlite3_result_error(context, message.c_str(), static_cast<int>(message.size()));
}

void callUserFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto& function = *static_cast<Function*>(sqlite3_user_data(context));
    sqlite3_stmt* evaluation = function.evaluation.get();
    // The statement is busy while an outer call is still stepping it, so a function that reaches
    // itself, directly or through another one, ends in an error instead of disturbing the running
    // evaluation.
    if (sqlite3_stmt_busy(evaluation)) {
        reportError(context, "The user function " + function.name + " calls itself.");
        return;
    }
    // SQLite numbers parameters from 1, so argument 0 goes to ?1. The function is registered with
    // a fixed parameter count, so argc equals the number of markers.
    for (int i = 0; i < argc; ++i) sqlite3_bind_value(evaluation, i + 1, argv[i]);
    const int rc = sqlite3_step(evaluation);
    if (rc == SQLITE_ROW)
        sqlite3_result_value(context, sqlite3_column_value(evaluation, 0));
    else if (rc == SQLITE_DONE)
        sqlite3_result_null(context);
    else
        reportError(context, "In the user function " + function.name + ": " + sqlite3_errmsg(function.database));
    // The reset comes only after the result or the error text has been passed on, because the
    // column value is valid only until then. It also ends the busy state, and clearing the
    // bindings drops the arguments until the next call.
    sqlite3_reset(evaluation);
    sqlite3_clear_bindings(evaluation);
}

// The text is fetched before its length, since sqlite3_column_text may convert the value and
// sqlite3_column_bytes then counts the converted form. A null column becomes an empty text.
std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

// The position just after the ")" that closes the "(" at open, quoted texts skipped;
// npos when it is never closed.
std::size_t afterClosingParenthesis(std::string_view text, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'' || c == '"') {
            const std::size_t end = text.find(c, i + 1);
            if (end == std::string_view::npos) return std::string_view::npos;
            // Jumping to the closing quote hides parentheses inside the text. A doubled quote, as
            // in 'it''s', is read as two quoted texts side by side, which gives the same end.
            i = end;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

}  // namespace

UserFunctions::UserFunctions(sqlite3* database, const std::vector<UserFunctionDefinition>& definitions)
    : database_(database) {
    try {
        // Every function is registered before any expression is compiled, so that functions
        // may call each other whatever their order.
        for (const auto& definition : definitions) registerFunction(definition);
        // Registration adds one record per definition in the same order, so index i names the same
        // function in both vectors.
        for (std::size_t i = 0; i < definitions.size(); ++i)
            functions_[i]->evaluation = compileEvaluation(database, definitions[i]);
    } catch (...) {  // any failure is raised again after this
        // The destructor does not run for an object whose constructor throws, so functions already
        // registered must be taken off here, before their records are freed.
        unregisterAll();
        throw;
    }
}

UserFunctions::~UserFunctions() { unregisterAll(); }

void UserFunctions::registerFunction(const UserFunctionDefinition& definition) {
    if (!isIdentifier(definition.name)) refuse(definition.name, "its name is no name.");
    auto function = std::make_unique<Function>();
    function->name = definition.name;
    function->declaredType = declaredTypeOf(definition.resultType);
    if (function->declaredType.empty())
        refuse(definition.name,
               "its result type \"" + definition.resultType + "\" is none of Text, Boolean and Integer.");
    checkParameters(definition);
    function->parameterCount = static_cast<int>(definition.parameters.size());
    function->database = database_;
    ado::sqlite::check(
        sqlite3_create_function_v2(database_, function->name.c_str(), function->parameterCount, SQLITE_UTF8,
                                   function.get(), callUserFunction, nullptr, nullptr, nullptr),
        database_, "sqlite3_create_function_v2");
    functions_.push_back(std::move(function));
}

// Passing null callbacks for the same name, parameter count and encoding deletes a function. This
// comes before the clear, since SQLite would otherwise keep pointers to freed records.
void UserFunctions::unregisterAll() noexcept {
    for (const auto& function : functions_)
        sqlite3_create_function_v2(database_, function->name.c_str(), function->parameterCount, SQLITE_UTF8, nullptr,
                                   nullptr, nullptr, nullptr, nullptr);
    functions_.clear();
}

// The schema name goes into the SQL unquoted, so it must be usable there as it stands, like main
// or an attached name.
std::vector<UserFunctionDefinition> UserFunctions::ReadDefinitions(sqlite3* database, std::string_view schema) {
    const std::string prefix = std::string(schema) + ".";
    sqlite3_stmt* raw = nullptr;
    const std::string probe = "SELECT count(*) FROM " + prefix +
                              "sqlite_master WHERE type = 'table' AND name = 'UserFunctions' COLLATE NOCASE";
    ado::sqlite::check(sqlite3_prepare_v2(database, probe.c_str(), -1, &raw, nullptr), database, "sqlite3_prepare_v2");
    // Takes ownership of the first statement before raw is used again for the second.
    ado::sqlite::StatementPtr exists(raw);
    if (ado::sqlite::check(sqlite3_step(exists.get()), database, "sqlite3_step") != SQLITE_ROW ||
        sqlite3_column_int(exists.get(), 0) == 0)
        return {};

    const std::string query = "SELECT FunctionName, Parameters, ResultType, Expression FROM " + prefix +
                              "UserFunctions ORDER BY FunctionName";
    ado::sqlite::check(sqlite3_prepare_v2(database, query.c_str(), -1, &raw, nullptr), database, "sqlite3_prepare_v2");
    ado::sqlite::StatementPtr rows(raw);
    std::vector<UserFunctionDefinition> definitions;
    while (ado::sqlite::check(sqlite3_step(rows.get()), database, "sqlite3_step") == SQLITE_ROW) {
        UserFunctionDefinition definition{TrimBlankChars(columnText(rows.get(), 0)),
                                          {},
                                          TrimBlankChars(columnText(rows.get(), 2)),
                                          columnText(rows.get(), 3)};
        // Empty entries are dropped, so an empty Parameters column defines a function without
        // parameters.
        for (auto& parameter : SplitList(columnText(rows.get(), 1), ","))
            if (!parameter.empty()) definition.parameters.push_back(std::move(parameter));
        definitions.push_back(std::move(definition));
    }
    return definitions;
}

// Accepts the column only when the parenthesis after the name closes at the very end of the text.
// For "f(a)" the position after it is 4, the full length; for "f(a) + g(b)" it is also 4, but the
// length is 11, so the answer is empty.
std::string UserFunctions::DeclaredTypeOfColumn(std::string_view columnName) const {
    const std::string text = TrimBlankChars(columnName);
    std::size_t nameEnd = 0;
    while (nameEnd < text.size() && isIdentifierPart(text[nameEnd])) ++nameEnd;
    const std::size_t open = text.find_first_not_of(" \t\r\n", nameEnd);
    if (nameEnd == 0 || open == std::string::npos || text[open] != '(' ||
        afterClosingParenthesis(text, open) != text.size())
        return {};
    const std::string_view name = std::string_view(text).substr(0, nameEnd);
    for (const auto& function : functions_)
        if (SameText(function->name, name)) return function->declaredType;
    return {};
}

}  // namespace zelk
