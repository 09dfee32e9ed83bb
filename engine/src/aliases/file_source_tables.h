#pragma once
// The tables of an alias whose database is a file or a pattern of files rather than a
// server: a workbook's sheets, an HTML page's tables, a folder's files. Failures are shown
// in a message box on the sink and give no list (none).

#include "automation/collection.h"
#include "base/message_sink.h"

#include <memory>
#include <string>

namespace zelk {

// The table names of the database text, by the way it selects: ".xls" the Excel driver's
// catalogue, ".htm" the native library's HTML reader, "*.txt2" the text driver's catalogue
// of the folder, any other "*" the names of the files that match.
std::shared_ptr<automation::Collection> GetFileSourceTables(const std::string& database,
                                                            const MessageSink& messages = *MessageSink::Process());

// The names (up to their first ".") of the ordinary files that match the pattern (a folder
// and a file pattern, matched without regard to case), in name order; a "schema" file is left
// out.
std::shared_ptr<automation::Collection> ListFilesAsTables(const std::string& pattern,
                                                          const MessageSink& messages = *MessageSink::Process());

}  // namespace zelk
