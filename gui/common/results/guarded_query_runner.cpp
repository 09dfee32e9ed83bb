/*
 * Runs a user's statement in one of two ways, chosen in RunSafeQuery. A statement that passes
 * IsGuardedSelect is first turned into a count by CountStatement, and CountRows runs it; a large
 * count leads to a question whose answer limits what readResult fetches. Other statements go to
 * SQLExecute whole. A count that cannot be built or fails does not stop the run: the statement is
 * then read without a limit.
 */
#include "common/results/guarded_query_runner.h"

#include "common/dialogs/result_dialogs.h"
#include "common/framework/engine_call.h"
#include "common/framework/hour_glass_on2.h"
#include "common/framework/program_context.h"

#include "common/helpers/stopwatch.h"

#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "automation/vb_text.h"
#include "sqltext/scanner.h"
#include "zelk/sql_alias_prefixes.h"
#include "zelk/sql_char_classes.h"
#include "zelk/tarnwick.h"

#include <QWidget>

#include <array>

namespace tarnwick {
namespace {

// Upper case, and compared as they stand: CountStatement raises the select list to upper case
// before the search.
constexpr std::array<std::string_view, 5> kAggregateWords = {"COUNT", "MAX", "MIN", "AVG", "SUM"};

bool firstWordIsSelect(std::string_view statement) {
    // The character after the word decides: "SELECT*" passes, "SELECTED" does not.
    const std::string body = zelk::StripAliasPrefix(statement);
    return automation::equalsNoCase(std::string_view(body).substr(0, 6), "SELECT") &&
           (body.size() == 6 || !zelk::isIdentChar(body[6]));
}

// The word that ends before position after is followed by "(", directly or after white only.
bool callsAt(std::string_view list, std::size_t after) {
    for (std::size_t i = after; i < list.size(); ++i) {
        if (list[i] == '(') return true;
        if (!zelk::isWhitespaceChar(list[i])) return false;
    }
    return false;
}

std::shared_ptr<automation::Collection> readResult(ProgramContext& context, QWidget* window, zelk::ITarnwick& engine,
                                                   const std::string& statement, std::int32_t rowsWanted) {
    std::shared_ptr<ado::Recordset> recordset = context.engineCall().run(window, "Running the query", [&] {
        // The engine gets a copy, so the caller's statement stays as it was whatever the call does
        // with its argument.
        std::string query = statement;
        if (rowsWanted == -1) return engine.SQLRead(query);
        std::int32_t rowMax = rowsWanted;
        return engine.SQLReadTop(query, rowMax);
    });
    auto result = std::make_shared<automation::Collection>();
    result->add(automation::Variant(std::static_pointer_cast<automation::Object>(recordset)));
    return result;
}

}  // namespace

bool IsGuardedSelect(std::string_view statement) {
    // A ";" counts wherever it stands, even inside a quoted text, and sends the statement to
    // SQLExecute.
    return statement.find(';') == std::string_view::npos && firstWordIsSelect(statement) &&
           !sqltext::containsWord(statement, "INTO") && !sqltext::containsWord(statement, "DISTINCT") &&
           !sqltext::containsWord(statement, "CREATE");
}

bool HasAggregateCall(std::string_view list) {
    for (std::string_view word : kAggregateWords) {
        for (std::size_t p = list.find(word); p != std::string_view::npos; p = list.find(word, p + word.size())) {
            // In "DISCOUNT(A)" the COUNT found follows an "S" and is passed over; in "A, COUNT
            // (B)" it follows a blank, and callsAt then skips the white before "(".
            const bool startsWord = p == 0 || list[p - 1] == ',' || zelk::isWhitespaceChar(list[p - 1]);
            if (!startsWord) continue;
            const std::size_t after = p + word.size();
            if (after >= list.size()) break;
            if (callsAt(list, after)) return true;
        }
    }
    return false;
}

std::string CountStatement(std::string_view statement) {
    const std::size_t select = sqltext::findWord(statement, "SELECT");
    const std::size_t from = sqltext::findWord(statement, "FROM");
    // The last test keeps the unsigned length from - select - 6 below from wrapping round when
    // FROM stands before the select list.
    if (select == std::string_view::npos || from == std::string_view::npos || from < select + 6) return {};
    const std::string selectList = automation::UCase(statement.substr(select + 6, from - select - 6));
    // With GROUP the count would come back once per group, not as one total.
    if (HasAggregateCall(selectList) || sqltext::containsWord(statement, "GROUP")) return {};
    std::string count =
        std::string(statement.substr(0, select + 6)) + " COUNT(*) " + std::string(statement.substr(from));
    // Searched in the new text, whose positions differ from the statement's: "SELECT A, B FROM T
    // ORDER BY A" ends as "SELECT COUNT(*) FROM T ".
    if (const std::size_t order = sqltext::findWord(count, "ORDER"); order != std::string::npos) count.resize(order);
    return count;
}

bool CountRows(ProgramContext& context, QWidget* owner, const std::string& countStatement, zelk::ITarnwick& engine,
               std::int32_t& count) {
    try {
        const automation::Variant value = context.engineCall().run(owner, "Counting the rows", [&] {
            std::string query = countStatement;
            return engine.SQLReadOne(query);
        });
        // Assigned once the conversion has succeeded, so a failure leaves the caller's count
        // alone.
        count = value.isEmpty() ? 0 : value.toInt32();
        return true;
    } catch (const automation::EngineError& error) {
        // Passed on so that cancelling the count ends the whole run; false would let RunSafeQuery
        // go on to read all rows.
        if (isCancellation(error)) throw;
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

std::shared_ptr<automation::Collection> RunSafeQuery(ProgramContext& context, QWidget* window,
                                                     const std::string& statement, zelk::ITarnwick& engine,
                                                     QWidget* grid, bool guard) {
    HourGlassOn2 busy(context.screenPointer());
    busy.SetForm(window, grid);
    const bool guarded = guard && IsGuardedSelect(statement);
    // -1 makes readResult fetch all rows. It stays so for an uncounted statement and up to the
    // threshold: 2500 rows are read at once, 2501 raise the question.
    std::int32_t rowsWanted = -1;
    if (guarded) {
        const std::string countStatement = CountStatement(statement);
        std::int32_t rows = 0;
        if (!countStatement.empty() && CountRows(context, window, countStatement, engine, rows) &&
            rows > kRowGuardThreshold) {
            // The busy state is lifted while the user answers and taken up again below, before the
            // run.
            busy.TurnOff();
            const std::optional<std::int32_t> wanted =
                resultDialogsOf(context).AskRowCount(window ? window->window() : nullptr, rows);
            if (window) window->repaint();
            // Leaves before the stopwatch, so the query time text stays that of an earlier run.
            if (!wanted) return nullptr;
            rowsWanted = *wanted;
        }
    }
    if (busy.IsOff()) busy.TurnOn();

    dt watch;
    // Started after the count and the question, so neither the counting nor the user's thinking
    // time is in the result.
    watch.TStart();
    std::shared_ptr<automation::Collection> result;
    if (guarded) {
        result = readResult(context, window, engine, statement, rowsWanted);
    } else {
        result = context.engineCall().run(window, "Running the statement", [&] {
            std::string query = statement;
            return engine.SQLExecute(query);
        });
    }
    // Reached when the run has returned; an error passes this line by and leaves the old time text
    // in place.
    context.setQueryTimeText(watch.TStop());
    return result;
}

}  // namespace tarnwick
