#pragma once
// The choice of one long value that the blob tools share: the aliases, the tables of an alias,
// the long columns of a table, and the statements that read or write the chosen column. The
// table and column go into the statements quoted as their alias needs (a blank in a name,
// capitals on PostgreSQL); the condition is the user's own SQL and goes in as typed.

#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QWidget;

namespace automation {
class Collection;
}

namespace tarnwick {

class ProgramContext;
struct NameQuoting;

// What the user chose: texts as the dialog's lists and boxes show them.
struct BlobChoice {
    std::string alias;
    std::string table;
    std::string column;
    std::string condition;
};

// Long binary and long text columns: adLongVarBinary, adLongVarChar, adLongVarWChar.
bool IsLongColumnType(int adoType);

// "SELECT column FROM [alias].table", then " WHERE " and the condition as typed unless it is
// blank.
std::string BlobSelectStatement(const NameQuoting& quoting, const BlobChoice& choice);
// "UPDATE [alias].table SET column=? ", then " WHERE " and the condition as typed unless it is
// blank; the "?" stands for the file's content.
std::string BlobUpdateStatement(const NameQuoting& quoting, const BlobChoice& choice);

// The count of the rows that the chosen condition selects, read through the engine ("SELECT
// count(*) FROM [alias].table" and the condition). Failures reach the caller.
std::int64_t CountChosenRows(ProgramContext& context, QWidget* owner, const BlobChoice& choice);

// The long columns of the table in field order, each once, read without rows ("WHERE 1=2")
// through the engine. Failures reach the caller.
std::vector<std::string> ReadLongColumns(ProgramContext& context, QWidget* owner, const std::string& alias,
                                         const std::string& table);
// The statement that reads them.
std::string LongColumnProbe(const NameQuoting& quoting, const std::string& alias, const std::string& table);

// The list emptied and filled with the names of all aliases, none selected.
void FillAliasList(ProgramContext& context, QWidget* owner, QComboBox& list);

// The list filled anew with the alias's table names (from the table-name cache), none
// selected; positions, when given, receive each name's position under the name (of two names
// that differ only in case, the first's). A failure is shown, and the list stays as it was.
void FillTableList(ProgramContext& context, const std::string& alias, QComboBox& list,
                   automation::Collection* positions = nullptr);

// The list filled anew with the table's long columns, the first selected; false after a
// failure, which is shown.
bool FillLongColumnList(ProgramContext& context, QWidget* owner, const std::string& alias, const std::string& table,
                        QComboBox& list);

}  // namespace tarnwick
