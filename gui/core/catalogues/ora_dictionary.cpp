/*
 * Builds queries on Oracle's dictionary views, runs them and reads back argument lists, overload
 * numbers and procedure source. Source retrieval is a chain in sourceText: find the line of the
 * wanted header, then the line of the next header, then the last END between them, and finally
 * read that range of lines; each step needs the line number of the one before. Failures are
 * reported in three ways: GetArgumentList lets errors through, GetOverloadList shows them to the
 * user, and the source functions return empty text with a message.
 */
#include "core/catalogues/ora_dictionary.h"

#include "zelk/blank_trimming.h"
#include "zelk/sql_char_classes.h"
#include "zelk/text_values.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "automation/vb_text.h"
#include "ui/user_interface.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace tarnwick {
namespace {

using zelk::TextLiteral;

constexpr std::int32_t kInvalidArgument = 5;

// "OWNER='o' AND PACKAGE_NAME='p' AND OBJECT_NAME='n' " or, for a standalone name,
// "OWNER='o' AND PACKAGE_NAME IS NULL AND OBJECT_NAME='n' ".
std::string procedureCondition(const std::string& owner, const std::string& name) {
    // Only the first dot splits the name: "A.B.C" means package A and object "B.C". The IS NULL
    // test for a plain name keeps out procedures of the same name inside packages. The blank at
    // the end lets callers append "AND" directly.
    std::string text = "OWNER=" + TextLiteral(owner);
    const auto dot = name.find('.');
    if (dot == std::string::npos)
        text += " AND PACKAGE_NAME IS NULL AND OBJECT_NAME=" + TextLiteral(name);
    else
        text += " AND PACKAGE_NAME=" + TextLiteral(name.substr(0, dot)) +
                " AND OBJECT_NAME=" + TextLiteral(name.substr(dot + 1));
    return text + " ";
}

// An empty text is not a number. The parameter is unsigned char because isdigit is undefined for
// negative char values.
bool isWholeNumber(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Ends inside the WHERE clause, so each query below puts its SELECT list in front and continues
// with " AND".
std::string sourceOf(const std::string& objectType, const std::string& objectName) {
    return "FROM ALL_SOURCE WHERE NAME=" + TextLiteral(objectName) + " AND TYPE=" + TextLiteral(objectType);
}

// A coarse filter that also matches these words in comments or in the middle of a line. The outer
// parentheses keep the OR together when it is joined to other conditions by AND.
constexpr const char* kHeaderWords = "(INSTR(UPPER(TEXT), 'PROCEDUR')>0 OR INSTR(UPPER(TEXT), 'FUNCTION')>0)";

// The n-th header in line order: ROWNUM counts the rows of the ordered sub-select.
std::string headerQuery(const std::string& source, const std::string& procName, std::int16_t n) {
    return "SELECT LINE FROM (SELECT LINE " + source + " AND (INSTR(UPPER(TEXT), " + TextLiteral(procName + "(") +
           ")>0 OR INSTR(UPPER(TEXT), " + TextLiteral(procName + " ") + ")>0) AND " + kHeaderWords +
           " ORDER BY LINE) WHERE ROWNUM<=" + std::to_string(n);
}

std::string nextHeaderQuery(const std::string& source, std::int64_t start) {
    // substr(1) drops the opening parenthesis of kHeaderWords, because " AND ( " already supplies
    // one; the closing one then balances it.
    return "SELECT LINE, TEXT " + source + " AND LINE>" + std::to_string(start) + " AND ( " +
           std::string(kHeaderWords).substr(1) + " ORDER BY LINE";
}

std::string lastEndQuery(const std::string& source, std::int64_t start) {
    return "SELECT MAX(LINE) " + source + " AND LINE>" + std::to_string(start) + " AND INSTR(UPPER(TEXT), 'END')>0";
}

std::string endQuery(const std::string& source, std::int64_t start, std::int64_t next) {
    return "SELECT MAX(LINE) " + source + " AND LINE BETWEEN " + std::to_string(start) + " AND " +
           std::to_string(next - 1) + " AND INSTR(UPPER(TEXT), 'END')>0";
}

std::string textQuery(const std::string& source, std::int64_t start, std::int64_t end) {
    return "SELECT TEXT " + source + " AND LINE>=" + std::to_string(start) + " AND LINE<=" + std::to_string(end) +
           " ORDER BY LINE";
}

// The state is tested first because ADO raises an error when BOF or EOF is read on a closed
// recordset.
bool hasRows(const ado::Recordset& rows) { return rows.state() == ado::adStateOpen && !(rows.bof() && rows.eof()); }

// A header line: PROCEDURE or FUNCTION (any case) and a blank, TAB, CR or LF.
bool startsHeader(const std::string& text) {
    const std::string line = automation::UCase(zelk::TrimBlankChars(text));
    for (const std::string word : {"PROCEDURE", "FUNCTION"})
        if (line.size() > word.size() && line.starts_with(word) && zelk::isWhitespaceChar(line[word.size()]))
            return true;
    return false;
}

// The single value of a MAX query; nothing for no row or Null.
std::optional<std::int64_t> maximumOf(ado::Connection& con, const std::string& query) {
    auto rows = con.execute(query);
    if (!rows || !hasRows(*rows)) return std::nullopt;
    rows->moveFirst();
    const automation::Variant value = rows->fields().item(std::size_t{0}).value();
    // MAX without GROUP BY returns one row even when no line matches, and its value is then Null,
    // so this is the ordinary "nothing found" case.
    if (value.isNull()) return std::nullopt;
    return value.toInt64();
}

// The line of the next procedure's header after start, the object's last END line when there
// is none, or nothing.
std::optional<std::int64_t> nextHeaderLine(ado::Connection& con, const std::string& source, std::int64_t start) {
    auto rows = con.execute(nextHeaderQuery(source, start));
    if (!rows || !hasRows(*rows)) return maximumOf(con, lastEndQuery(source, start));
    // The query only preselects lines, so each one is checked here, and the first that really
    // begins with the keyword wins.
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        if (startsHeader(rows->fields()["TEXT"].value().textOrEmpty())) return rows->fields()["LINE"].value().toInt64();
    return std::nullopt;
}

std::string sourceText(const std::string& objectType, const std::string& objectName, const std::string& procName,
                       std::string& msg, std::int16_t overload, ado::Connection& con) {
    const std::string source = sourceOf(objectType, objectName);
    std::int64_t start = 0;
    {
        auto headers = con.execute(headerQuery(source, procName, overload <= 0 ? std::int16_t{1} : overload));
        if (!headers || !hasRows(*headers)) {
            msg = "Cannot find " + objectType + " for " + objectName;
            return {};
        }
        // Set before the remaining steps, so that every early return below, and any exception,
        // leaves this message behind. Only success clears it.
        msg = "Sorry, failed to get " + objectType + " for " + objectName;
        // The query returned no more rows than the overload number, in line order, so the wanted
        // header is the last row.
        headers->moveLast();
        start = headers->fields()["LINE"].value().toInt64();
    }
    const std::optional<std::int64_t> next = nextHeaderLine(con, source, start);
    if (!next || *next < 0) return {};
    const std::optional<std::int64_t> end = maximumOf(con, endQuery(source, start, *next));
    if (!end) return {};
    auto lines = con.execute(textQuery(source, start, *end));
    if (!lines || !hasRows(*lines)) return {};
    std::string text;
    // Lines are joined with nothing between them, since the rows of ALL_SOURCE carry their own
    // line ends.
    for (lines->moveFirst(); !lines->eof(); lines->moveNext()) text += lines->fields()["TEXT"].value().textOrEmpty();
    msg.clear();
    return text;
}

}  // namespace

std::string ArgumentListQuery(const std::string& owner, const std::string& name, const std::string& overloadNo) {
    std::string query =
        "SELECT ARGUMENT_NAME, POSITION, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, IN_OUT "
        "FROM ALL_ARGUMENTS WHERE " +
        procedureCondition(owner, name) + "AND DATA_LEVEL=0 ";
    if (!overloadNo.empty()) {
        // The number goes into the query without quotes, so anything but digits is refused before
        // the text is built.
        if (!isWholeNumber(overloadNo))
            throw automation::EngineError(kInvalidArgument, "Tarnwick",
                                          "Overload number is not a whole number: " + overloadNo);
        query += " AND OVERLOAD=" + overloadNo + " ";
    }
    return query + "ORDER BY POSITION";
}

std::string OverloadListQuery(const std::string& owner, const std::string& name) {
    // OVERLOAD is a text column; without TO_NUMBER, overload 10 would sort before 2.
    return "SELECT DISTINCT OVERLOAD FROM ALL_ARGUMENTS WHERE " + procedureCondition(owner, name) +
           "AND DATA_LEVEL=0 ORDER BY TO_NUMBER(OVERLOAD)";
}

std::shared_ptr<ado::Recordset> GetArgumentList(ado::Connection& con, const std::string& owner, const std::string& name,
                                                const std::string& overloadNo) {
    return con.execute(ArgumentListQuery(owner, name, overloadNo));
}

std::vector<std::string> GetOverloadList(ado::Connection& con, const std::string& owner, const std::string& name,
                                         ui::UserInterface& ui) {
    std::vector<std::string> numbers;
    try {
        auto rows = con.execute(OverloadListQuery(owner, name));
        // DISTINCT yields a single Null row for a procedure that is not overloaded, so one row
        // means there is nothing to choose from.
        if (!rows || !hasRows(*rows) || rows->recordCount() == 1) return {};
        for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
            const automation::Variant value = rows->fields().item(std::size_t{0}).value();
            numbers.push_back(value.isNull() ? std::string("NULL") : value.textOrEmpty());
        }
        return numbers;
    } catch (const automation::EngineError& error) {
        ui.message(error.description());
    } catch (const std::exception& error) {
        ui.message(error.what());
    }
    return {};
}

std::string GetProcedureSource(ado::Connection& con, const std::string& objectType, const std::string& objectName,
                               const std::string& procName, std::string& msg, std::int16_t overload) {
    msg.clear();
    try {
        // The name is upper-cased here for headerQuery. Whatever sourceText stored in msg before
        // an exception is still there after the catch.
        return sourceText(objectType, objectName, automation::UCase(procName), msg, overload, con);
    } catch (const std::exception&) {
        return {};
    }
}

std::string GetPackagedProcedureSource(ado::Connection& con, const std::string& packageName,
                                       const std::string& procName, std::string& msg, std::int16_t overload) {
    return GetProcedureSource(con, "PACKAGE BODY", packageName, procName, msg, overload);
}

}  // namespace tarnwick
