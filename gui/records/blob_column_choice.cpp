/*
 * Builds the SQL for one chosen long column and fills the lists from which it is chosen. The
 * statement builders are pure text functions that share the alias prefix and the optional WHERE;
 * the readers obtain the alias's quoting first, then run their statement inside the program's
 * engine call. The read functions let failures out, while the fillers of the table and column
 * lists catch standard exceptions and show them. The lists build on each other: an alias is needed
 * for the tables, and an alias and a table for the columns.
 */
#include "records/blob_column_choice.h"

#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/helpers/list_controls.h"
#include "common/store/ado_helpers.h"
#include "core/copyplan/copy_plan.h"

#include "ado/data_type.h"
#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "zelk/tarnwick.h"

#include <QComboBox>

#include <algorithm>

namespace tarnwick {
namespace {

std::string aliasTable(const NameQuoting& quoting, const BlobChoice& choice) {
    return "[" + choice.alias + "]." + quoting.table(choice.table);
}

// Trimming only decides whether there is a condition; the text itself is appended untrimmed.
// "id=7" gives " WHERE id=7", and a few blanks give nothing, so the statement then covers the
// whole table.
std::string whereClause(const std::string& condition) {
    return automation::Trim(condition).empty() ? std::string() : " WHERE " + condition;
}

}  // namespace

bool IsLongColumnType(int adoType) {
    return adoType == ado::adLongVarBinary || adoType == ado::adLongVarChar || adoType == ado::adLongVarWChar;
}

std::string BlobSelectStatement(const NameQuoting& quoting, const BlobChoice& choice) {
    return "SELECT " + quoting.whenNeeded(choice.column) + " FROM " + aliasTable(quoting, choice) +
           whereClause(choice.condition);
}

// The blank after "?" stays even without a condition. With one, two blanks precede WHERE, as in
// "SET C=?  WHERE id=7", which SQL reads as one.
std::string BlobUpdateStatement(const NameQuoting& quoting, const BlobChoice& choice) {
    return "UPDATE " + aliasTable(quoting, choice) + " SET " + quoting.whenNeeded(choice.column) + "=? " +
           whereClause(choice.condition);
}

// Uses the same table text and condition as the select and update statements, so the count matches
// the rows they address.
std::int64_t CountChosenRows(ProgramContext& context, QWidget* owner, const BlobChoice& choice) {
    ProgramEngineRunner engineCalls(context, nullptr);
    const std::string statement = "SELECT count(*) FROM " +
                                  aliasTable(AliasNameQuoting(engineCalls, choice.alias), choice) +
                                  whereClause(choice.condition);
    // The lambda may capture the statement by reference because run returns the lambda's result
    // and so has finished with it.
    return context.engineCall().run(owner, "Counting the rows", [&] {
        std::shared_ptr<ado::Recordset> rows = context.requireEngine().SQLRead(statement);
        RaiseIfClosed(rows, "The count of the rows cannot be read.");
        // An empty result counts as zero instead of reading a field that has no current row.
        const std::int64_t count = rows->eof() ? 0 : rows->fields().item(std::size_t{0}).value().toInt64();
        CloseAdoObject(rows);
        return count;
    });
}

std::string LongColumnProbe(const NameQuoting& quoting, const std::string& alias, const std::string& table) {
    return "SELECT * FROM [ " + alias + " ]." + quoting.table(table) + " WHERE 1=2";
}

std::vector<std::string> ReadLongColumns(ProgramContext& context, QWidget* owner, const std::string& alias,
                                         const std::string& table) {
    ProgramEngineRunner engineCalls(context, nullptr);
    const std::string probe = LongColumnProbe(AliasNameQuoting(engineCalls, alias), alias, table);
    return context.engineCall().run(owner, "Reading the columns", [&] {
        std::vector<std::string> columns;
        std::shared_ptr<ado::Recordset> rows = context.requireEngine().SQLRead(probe);
        try {
            // The field descriptions are there although the probe returns no rows, so the loop
            // needs no current record. A null recordset skips it.
            for (std::size_t i = 0; rows && i < rows->fields().count(); ++i) {
                const ado::Field& field = rows->fields().item(i);
                // The search through the names found so far keeps the first of equal names and the
                // field order; a set would lose that order.
                if (IsLongColumnType(field.type()) &&
                    std::find(columns.begin(), columns.end(), field.name()) == columns.end())
                    columns.push_back(field.name());
            }
        } catch (...) {  // any failure is raised again after this
            // The recordset is closed on this path as well as on the normal one below.
            CloseAdoObject(rows);
            throw;
        }
        CloseAdoObject(rows);
        return columns;
    });
}

void FillAliasList(ProgramContext& context, QWidget* owner, QComboBox& list) {
    list.clear();
    const std::shared_ptr<automation::Collection> names = AllAliasNames(context, owner);
    AppendListTexts(list, EntryTexts(*names));
    list.setCurrentIndex(-1);
}

void FillTableList(ProgramContext& context, const std::string& alias, QComboBox& list,
                   automation::Collection* positions) {
    try {
        // Fetched before anything is cleared, so a failing fetch leaves the old entries. A null
        // result is no failure: the list is then emptied.
        const std::shared_ptr<automation::Collection> tables = context.tableCache().GetCachedTables(alias);
        list.clear();
        if (positions) positions->clear();
        if (tables) AppendListTexts(list, EntryTexts(*tables));
        for (std::size_t i = 1; positions && tables && i <= tables->count(); ++i) {
            const std::string name = tables->item(i).toString();
            // The collection counts from 1 and the stored positions from 0, so the first table
            // gets 0. The test for the name comes first because a keyed collection takes a key
            // only once.
            if (!positions->contains(name)) positions->add(automation::Variant(static_cast<std::int32_t>(i - 1)), name);
        }
        list.setCurrentIndex(-1);
    } catch (const std::exception& error) {
        context.userInterface().message(ErrorDescription(error));
    }
}

bool FillLongColumnList(ProgramContext& context, QWidget* owner, const std::string& alias, const std::string& table,
                        QComboBox& list) {
    try {
        // Read before the list is cleared, so that a failed read keeps the former columns.
        const std::vector<std::string> columns = ReadLongColumns(context, owner, alias, table);
        list.clear();
        AppendListTexts(list, EntryTexts(columns));
        if (list.count() > 0) list.setCurrentIndex(0);
        // True also for a table without long columns; the list is then empty and nothing is
        // selected.
        return true;
    } catch (const std::exception& error) {
        context.userInterface().message(ErrorDescription(error));
        return false;
    }
}

}  // namespace tarnwick
