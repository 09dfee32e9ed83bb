#pragma once
// The ceiling of the mechanism: rows copied between two ODBC connections with 500-row arrays
// and nothing else (no descriptions, logs, record files, checks or retries).

#include <cstdint>
#include <string>

// Copies the benchmark's five columns (integer, varchar(40), numeric(12,2), timestamp,
// varchar(200)) read by select into insert; commits every array. The rows copied.
int64_t bareArrayCopy(const std::string& sourceConnection, const std::string& targetConnection,
                      const std::string& select, const std::string& insert);
