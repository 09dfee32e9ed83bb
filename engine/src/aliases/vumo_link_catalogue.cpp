// The catalogue of a native connection: catalogue pseudo-statements read as results,
// catalogue files read back as recordsets, the description of a query's columns and the
// driver's support of the catalogue functions.

#include "aliases/vumo_link.h"

#include "ado/recordset.h"
#include "aliases/catalogue_file_reader.h"
#include "automation/vb_text.h"
#include "storage/result_helpers.h"
#include "vumo/vumo.h"
#include "zelk/engine_errors.h"
#include "zelk/special_folders.h"
#include "zelk/sql_keyword_search.h"
#include "zelk/sql_lists.h"
#include "zelk/text_values.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace zelk {
namespace {

// The exports that fill a message buffer get only its address, not its length, so this size has to
// cover the longest text they write.
constexpr std::int32_t kMessageBufferSize = 256;
// Holds the descriptions of all columns of one query together. GetQryColumns is not told this size
// either, so lowering it needs knowledge of how much the library can write.
constexpr std::int32_t kDescriptionBufferSize = 6000;
constexpr const char* kProductFolder = "Tarnwick";
constexpr std::int32_t kBothKeySides = 3;

// A new, empty file of the stem in the product's temporary folder, removed when it goes.
// Every call has a file of its own, so two links (or two programs of one user) never read
// each other's catalogue.
class CatalogueFilePath {
public:
    // The file exists, empty, once construction succeeds, so the library writes to a name already
    // reserved. When the constructor raises, no destructor runs, and there is no file to remove
    // either.
    explicit CatalogueFilePath(const std::string& stem) {
        const std::string folder = GetProductTempFolder(kProductFolder);
        if (folder.empty()) RaiseTextError("There is no temporary folder for the catalogue files.");
        std::string pattern = folder + "/" + stem + "_XXXXXX.txt";
        // mkstemps needs the length of the suffix after the X's: 4 for ".txt". A different
        // extension must change this number too, or the call fails because it finds no X's where
        // it expects them.
        const int descriptor = ::mkstemps(pattern.data(), 4);
        if (descriptor < 0) RaiseTextError("Cannot create a catalogue file in " + folder);
        ::close(descriptor);
        // Taken only now because mkstemps replaces the six X's inside pattern with the characters
        // that made the name unique.
        path_ = pattern;
    }
    // Each object owns its file: a copy would remove it while the other still used the path.
    CatalogueFilePath(const CatalogueFilePath&) = delete;
    CatalogueFilePath& operator=(const CatalogueFilePath&) = delete;
    ~CatalogueFilePath() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// "number name" of a column element of GetQryColumns whose type is marked.
std::string markedColumn(const std::string& element, std::size_t markAt) {
    std::string column = element.substr(0, markAt >= 2 ? markAt - 2 : 0);
    column = automation::Replace(column, "col_number='", "");
    ReplaceFirst(column, "' name='", " ");
    return automation::Trim(column);
}

}  // namespace

// Runs the text through the same prepare, execute and close path as an ordinary query and keeps
// only the recordset that FirstResultRecordset picks. Preparation stays outside the try, since a
// failure there leaves no statement handle to free.
std::shared_ptr<ado::Recordset> VumoLink::PseudoStatementRecordset(const std::string& statement) {
    const std::int16_t prepared = PrepareQuery(statement);
    try {
        std::int32_t rows = 1;
        auto results = ExecuteQuery(prepared, rows);
        auto recordset = FirstResultRecordset(results);
        CloseQuery(prepared);
        return recordset;
    } catch (...) {  // any failure is raised again after this
        // The export is called directly and its result ignored, so the failure that led here is
        // the one the caller sees.
        FreeSQL(handle_, prepared);
        throw;
    }
}

std::shared_ptr<ado::Recordset> VumoLink::GetPrimarykey(const std::string& tblname) {
    return PseudoStatementRecordset("SQLPrimaryKeys(" + tblname + ")");
}

std::shared_ptr<ado::Recordset> VumoLink::GetForeignKey(const std::string& tblname) {
    return PseudoStatementRecordset("SQLForeignKeys(" + tblname + ")");
}

std::shared_ptr<ado::Recordset> VumoLink::GetTableList(const std::string& TblType) {
    // "SQLTables(": the word the library recognises.
    return PseudoStatementRecordset("SQLTables(" + TblType + ")");
}

std::shared_ptr<ado::Recordset> VumoLink::CatalogueFile(const CatalogueWriter& writer, const std::string& fileStem,
                                                        char separator, const std::string& SchemaName,
                                                        const std::string& name, std::string& msg) {
    // On return, a null recordset comes with the reason in msg. Failing to create the temporary
    // file is raised as an error instead.
    msg.clear();
    const CatalogueFilePath file(fileStem);
    // Zeroed, so a buffer the library leaves untouched reads back as an empty text, meaning no
    // message.
    std::array<char, kMessageBufferSize> message{};
    const std::string bareName = StripDoubleQuotes(name);
    const std::int32_t result = writer(SchemaName.c_str(), bareName.c_str(), file.path().c_str(), message.data());
    msg = BufferText(message.data(), message.size());
    // A message counts as failure whatever the result code says, so the file is not read even if
    // something was written to it.
    if (!msg.empty()) return nullptr;
    // On a link that is not open the text is built here from the data source name; otherwise the
    // code is looked up with -1, meaning no particular statement.
    if (result < 0) {
        // A failure the library did not describe still gives no catalogue.
        msg = handle_ < 0 ? "Database " + dsnName_ + " not opened." : ErrorText(-1, result);
        return nullptr;
    }
    // The recordset is built before file goes out of scope, and only then is the temporary file
    // removed.
    return FileToRst(file.path(), separator);
}

std::shared_ptr<ado::Recordset> VumoLink::GetColumns(const std::string& SchemaName, const std::string& tableName,
                                                     std::string& msg) {
    // Binds this link's handle and fits the export to the four arguments CatalogueFile passes.
    // Capturing this is enough because the writer is called before CatalogueFile returns.
    auto writer = [this](const char* schema, const char* table, const char* path, char* err) {
        return GetSqlColumns(handle_, schema, table, path, err);
    };
    return CatalogueFile(writer, "ZelkTempColumns", ',', SchemaName, tableName, msg);
}

std::shared_ptr<ado::Recordset> VumoLink::GetProcedureColumns(const std::string& SchemaName,
                                                              const std::string& procName, std::string& msg) {
    auto writer = [this](const char* schema, const char* procedure, const char* path, char* err) {
        return GetSqlProcedureColumns(handle_, schema, procedure, path, err);
    };
    return CatalogueFile(writer, "ZelkTempParams", ',', SchemaName, procName, msg);
}

std::shared_ptr<ado::Recordset> VumoLink::GetPK(const std::string& SchemaName, const std::string& tableName,
                                                std::string& msg) {
    auto writer = [this](const char* schema, const char* table, const char* path, char* err) {
        return GetSqlPrimaryKey(handle_, schema, table, path, err);
    };
    // The separator has to match the one the library writes in this kind of file: '|' for keys and
    // indexes, ',' for columns and procedure parameters.
    return CatalogueFile(writer, "ZelkTempPk", '|', SchemaName, tableName, msg);
}

std::shared_ptr<ado::Recordset> VumoLink::GetFK(const std::string& SchemaName, const std::string& tableName,
                                                std::string& msg) {
    auto writer = [this](const char* schema, const char* table, const char* path, char* err) {
        return GetSqlForengnKey(handle_, schema, table, path, err, kBothKeySides);
    };
    // The stem is the same as in GetColumns, which does no harm because every call gets a unique
    // file name.
    return CatalogueFile(writer, "ZelkTempColumns", '|', SchemaName, tableName, msg);
}

std::shared_ptr<ado::Recordset> VumoLink::GetIndex(const std::string& SchemaName, const std::string& tableName,
                                                   std::string& msg) {
    auto writer = [this](const char* schema, const char* table, const char* path, char* err) {
        return GetSqlIndex(handle_, schema, table, path, err);
    };
    return CatalogueFile(writer, "ZelkTempIndex", '|', SchemaName, tableName, msg);
}

bool VumoLink::OdbcFunOk(const std::string& OdbcFunName, std::string& msg) {
    std::array<char, kMessageBufferSize> message{};
    const std::int32_t result = IsOdbcFunOk(handle_, OdbcFunName.c_str(), message.data());
    msg = BufferText(message.data(), message.size());
    return result != 0;
}

// The outputs are added to, not cleared, so a caller wanting only this query's columns passes them
// empty. When the library reports a message they stay as they were.
std::string VumoLink::GetQryFields(const std::string& query, automation::Collection* FldDefs, std::string& fldTypList,
                                   automation::Collection* ClobCol, automation::Collection* BlobCol) {
    std::string descriptions(kDescriptionBufferSize, '\0');
    std::array<char, kMessageBufferSize> message{};
    GetQryColumns(handle_, query.c_str(), descriptions.data(), message.data());
    std::string text = BufferText(message.data(), message.size());
    if (!text.empty()) return text;
    // Cuts the string at its first NUL, so the searches below do not run over the unused rest of
    // the buffer.
    descriptions = BufferText(descriptions.data(), descriptions.size());

    std::size_t open = descriptions.find('<');
    while (open != std::string::npos) {
        const std::size_t close = descriptions.find('>', open + 1);
        // An element without its closing bracket ends the scan; the columns already read stay in
        // the lists.
        if (close == std::string::npos) break;
        const std::string element = descriptions.substr(open + 1, close - open - 1);
        // For elements typed INTEGER and CLOB, in that order, the list becomes "INTEGER,CLOB".
        const std::string type = TextBetween(element, "type='", "'");
        AppendItem(fldTypList, type, ",");
        if (FldDefs) FldDefs->add(automation::Variant(element));
        // The whole quoted attribute is matched, so a type that merely contains these letters is
        // not taken. The position found is where markedColumn cuts.
        if (const std::size_t clob = element.find("type='CLOB'"); ClobCol && clob != std::string::npos)
            ClobCol->add(automation::Variant(markedColumn(element, clob)));
        if (const std::size_t blob = element.find("type='BLOB'"); BlobCol && blob != std::string::npos)
            BlobCol->add(automation::Variant(markedColumn(element, blob)));
        open = descriptions.find('<', close + 1);
    }
    return {};
}

}  // namespace zelk
