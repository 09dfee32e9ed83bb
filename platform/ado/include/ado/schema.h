#pragma once
// The schema rowsets that OpenSchema gives, numbered as ADO numbers them.

#include <cstdint>

namespace ado {

enum SchemaEnum : std::int32_t {
    adSchemaCatalogs = 1,
    adSchemaColumns = 4,
    adSchemaIndexes = 12,
    adSchemaProcedures = 16,
    adSchemaSchemata = 17,
    adSchemaTables = 20,
    adSchemaProviderTypes = 22,
    adSchemaViews = 23,
    adSchemaProcedureParameters = 26,
    adSchemaForeignKeys = 27,
    adSchemaPrimaryKeys = 28,
};

// PARAMETER_TYPE of the procedure-parameters rowset.
enum SchemaParameterType : std::int32_t {
    DBPARAMTYPE_INPUT = 1,
    DBPARAMTYPE_INPUTOUTPUT = 2,
    DBPARAMTYPE_OUTPUT = 3,
    DBPARAMTYPE_RETURNVALUE = 4,
};

}  // namespace ado
