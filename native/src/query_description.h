#pragma once
// Descriptions of a query's result columns, as lines and as a list of type names.

#include <cstdint>
#include <string>

namespace vumo {

class DbConnection;

// One line "< col_number='1' name='id' type='SQL_INTEGER' size='10' >" per result column of
// the query, which is prepared and executed in a slot of its own; 0, or -1 with error set.
int32_t describeQueryColumns(DbConnection& connection, const std::string& text, std::string& lines, std::string& error);

// The SQL type names of the text's result columns joined by ",", when they fit in size.
bool columnTypeList(DbConnection& connection, const std::string& text, char* buffer, int32_t size);

}  // namespace vumo
