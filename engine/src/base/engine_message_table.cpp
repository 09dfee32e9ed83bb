// The texts of the engine's numbered messages, each at the index of its code.

#include "base/engine_library.h"

namespace zelk {

// FormatEngineMessage fills the "$$" marks from left to right, so a reworded text must keep its
// marks in the order in which callers pass the values. The index is the code that callers raise,
// so a text cannot move to another index without changing them. With 67 elements the highest code
// is 66.
std::array<std::string, 67> BuildEngineMessages() {
    std::array<std::string, 67> table;  // code 54 stays empty: it is not used
    table[0] = "No sheet name is given";
    table[1] = "Cannot launch Excel application";
    table[2] = "Cannot open workbook $$";
    table[3] = "Invlaid argument in $$";
    // Book first, sheet second: "Book1" and "Sheet2" give "Book1 does not contain worksheet
    // Sheet2".
    table[4] = "$$ does not contain worksheet $$";
    table[5] = "$$ not in 'BookName!SheetName' format";
    table[6] = "Invalid definition for a filter: $$";
    table[7] = "Primary key for $$ is defined already";
    table[8] = "Primary key for $$ is not defined yet";
    table[9] = "Invalid field name in ( $$ )";
    table[10] = "Foreign key for $$ is already defined.";
    table[11] = "Key file contains invalid key definition: $$";
    table[12] = "Cannot open file $$";
    table[13] = "Invalid name replacement string: $$";
    table[14] = "Duplicate key name for primary key $$";
    table[15] = "Key name $$ already used";
    table[16] = "No foreign key defined for $$ vs $$";
    table[17] = "Cannot find foreign key $$";
    table[18] = "Default book name is not set.";
    table[19] = "Cannot connect to $$";
    table[20] = "Query failed : $$";
    table[21] = "Too many parameters in key definition";
    table[22] = "Too few parameters in key definition";
    // ReRaiseError raises this code when no exception is active, which reads "Internal Error: no
    // error to raise again".
    table[23] = "Internal Error: $$";
    table[24] = "Invalid object name: $$";
    table[25] = "Database $$ already opened.";
    table[26] = "No database connection opened for $$";
    table[27] = "No database is open";
    table[28] = "Bad query";
    table[29] = "Invalid table specification in $$";
    table[30] = "Column count do not match in $$ and $$";
    table[31] = "Primary key columns do not match in $$ and $$";
    table[32] = "Primary key indicator not in right position: $$";
    // The primary key has to be the first argument and the foreign key the second.
    table[33] = "Failed to remove Primary key $$. It is used by ForeignKey $$.";
    table[34] = "Zelk server is not registered or not registered correctly";
    // The doubled backslash is a single character in the text, so "C:\Data" gives "Cannot find
    // C:\Data\Zelk.mdb." and the folder is passed without a final backslash.
    table[35] = "Cannot find $$\\Zelk.mdb.";
    table[36] = "Zelk does not support this server yet.";
    table[37] = "This product needs oracle ODBC driver for connection to Oracle database";
    table[38] = "When connected to Oracle, Zelk does not support nested transactions.";
    // The quotes belong to the text, so the alias is passed bare: orders gives "Alias 'orders'
    // already defined."
    table[39] = "Alias '$$' already defined.";
    table[40] = "Cannot remove a non-existing element $$ from $$";
    table[41] = "Bad arguments to fuction IsUnique() or IsRelated()";
    table[42] = "Currently, IsUnique and IsRelated work only with MS Access Database.";
    // A lone mark makes the message equal to the first argument that is not empty.
    table[43] = "$$";
    table[44] = "Alias $$ is not defined yet";
    table[45] = "Invalid query";
    table[46] = "Invalid distributed query";
    table[47] = "Unbalanced quote";
    table[48] = "Distributed query needs table alias.";
    table[49] = "No connection for $$.";
    table[50] = "Bad set clause.";
    table[51] = "No DbAlias in table name.";
    table[52] = "This ISAM type not supported yet.";
    table[53] = "Syntax error in query.";
    // Numbering goes on after the gap so that later codes keep their texts; asking for code 54
    // raises nothing and returns an empty string.
    table[55] = "No table by the nameof $$.";
    table[56] = "Invalid blob query. Expecting select, insert, update, delete.";
    table[57] = "This blob query is not supported yet.";
    table[58] = "You have to specify key fields for source and target.";
    table[59] = "DbAlias for source and target must be different.";
    table[60] = "Job size is too large. Please reduce job size by defining filter.";
    table[61] = "Both source and target contain nothing.";
    table[62] = "Blob/Clob not allowed in this operation.";
    table[63] = "Cannot do RELOCATE when using query as source";
    table[64] = "Currently, Data service cannot deal with blob/clob data like $$.";
    // Formats just as code 43 does; only the code tells the two apart.
    table[65] = "$$";
    table[66] = "Blob/Clob key field is not allowed.";
    return table;
}

}  // namespace zelk
