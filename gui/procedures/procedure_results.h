#pragma once
// One execution of a stored procedure's command and what it gave, free of widgets so that it
// runs on the engine thread: the output values, and either every result of the execution
// (disconnected copies of the row sets and "n records affected." texts) or the copy of the
// first row set alone.

#include "automation/collection.h"
#include "automation/variant.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ado {
class Command;
class Recordset;
}  // namespace ado

namespace tarnwick {

class dt;

struct ProcedureRun {
    std::string time;            // the stopwatch's text of the execution alone
    bool gaveRecordset = false;  // the execution gave a result object
    // with multiple results: every result in order, a trailing "-1 records affected." left out
    std::shared_ptr<automation::Collection> results;
    // without: the copy of the first result when it has rows, and its record count
    std::shared_ptr<ado::Recordset> rows;
    std::int64_t recordCount = -1;
};

// The text that stands for a result without rows.
std::string RecordsAffectedText(std::int64_t count);

// Every result from first on, walking the execution's next results: copies of those with rows,
// the records-affected text of those without; a last item "-1 records affected." is dropped.
std::shared_ptr<automation::Collection> CollectResults(std::shared_ptr<ado::Recordset> first, std::int64_t affected);

// Executes the command (its parameters hold their values) under the stopwatch and gathers its
// results as above (multipleResults) or the first one only. A failure closes the result that is
// open and is raised.
ProcedureRun RunProcedure(ado::Command& command, bool multipleResults, dt& stopwatch);

// The text an output row shows for a value: "NULL" for null.
std::string OutputValueText(const automation::Variant& value);
// The text of an output value of a desktop database's query: a number as VB's Str writes it
// (" 5", "-2.5"), anything else as its text, Null as nothing.
std::string QueryOutputValueText(const automation::Variant& value);

}  // namespace tarnwick
