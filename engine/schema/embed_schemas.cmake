# Writes OUTPUT, a C++ source that holds the schema scripts of SCHEMA_DIR as texts.
set(body "// Generated from the scripts in engine/schema; do not edit.\n#include \"storage/schema_scripts.h\"\n\nnamespace zelk {\n")
foreach(pair "ApplicationSchemaScript=application.sql" "UserFunctionSchemaScript=user_functions.sql"
             "ExampleSchemaScript=example.sql" "SchemaCatalogText=GetS.bin")
  string(REPLACE "=" ";" parts "${pair}")
  list(GET parts 0 function)
  list(GET parts 1 file)
  file(READ "${SCHEMA_DIR}/${file}" script)
  string(APPEND body "\nstd::string_view ${function}() {\n    return R\"zelk_schema(${script})zelk_schema\";\n}\n")
endforeach()
string(APPEND body "\n}  // namespace zelk\n")
file(WRITE "${OUTPUT}.tmp" "${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
