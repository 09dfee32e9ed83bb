// The alias's definition and the kind of source it names.

#include "aliases/db_alias.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "aliases/alias_connection_strings.h"
#include "aliases/vumo_link.h"
#include "automation/engine_error.h"
#include "automation/vb_text.h"
#include "system/odbc_dsn_classification.h"

#include <array>
#include <utility>

namespace zelk {
namespace {

struct ExtensionType {
    const char* extension;
    const char* dbType;
};

// The database type that a database's extension gives. SQLite files serve as Access
// databases and .xlsx workbooks as Excel ones.
constexpr std::array<ExtensionType, 11> kExtensionTypes{{
    {"htm", "HTML"},
    {"html", "HTML"},
    {"txt", "Text"},
    {"txt;fixed", "Text;FMT=Fixed"},
    {"xls", "Excel 5.0"},
    {"xlsx", "Excel 5.0"},
    {"mdb", "Access"},
    {"db", "Access"},
    {"sqlite", "Access"},
    {"sqlite3", "Access"},
    {"dbf", "dBase 5.0"},
}};

// The match is exact, so callers pass the lower-case text that FileExtension returns. Null means
// an unlisted extension, and SetDatabase then keeps the type it had.
const char* typeOfExtension(const std::string& extension) {
    for (const auto& entry : kExtensionTypes)
        if (extension == entry.extension) return entry.dbType;
    return nullptr;
}

// The position of a folder's file pattern ("/*.txt", written with either separator), or npos.
std::size_t patternPosition(const std::string& database, std::string_view pattern) {
    // Only the search uses the lower-cased copy; the position is applied to the original text. For
    // "C:\Data\*.TXT" it is 7, which leaves "C:\Data" as the folder.
    const std::string lower = automation::LCase(database);
    for (const char separator : {'/', '\\'}) {
        const std::string withSeparator = std::string(1, separator) + std::string(pattern);
        if (const std::size_t at = lower.find(withSeparator); at != std::string::npos) return at;
    }
    return std::string::npos;
}

// These words are the ones IsDbTypeName accepts. Any other class, kDsnNoDriver among them, gives
// null, and SetDSN then leaves the type unchanged.
const char* dbTypeOfDsnClass(std::uint8_t dsnClass) {
    switch (dsnClass) {
    case kDsnDesktopDatabase: return "JET";
    case kDsnSqlServer: return "SQL";
    case kDsnOracle: return "ORA";
    case kDsnDb2: return "DB2";
    case kDsnOther: return "ODBC";
    default: return nullptr;
    }
}

}  // namespace

// The lists start as empty collections rather than null pointers, because TableList and its
// siblings dereference them without a check.
DbAlias::DbAlias()
    : tableList_(std::make_shared<automation::Collection>()),
      viewList_(std::make_shared<automation::Collection>()),
      synonymList_(std::make_shared<automation::Collection>()) {}

DbAlias::~DbAlias() {
    // The engine closes the ADO connection and the native link before it lets an alias go;
    // the folder and Oracle connections are the alias's own to close.
    for (auto* connection : {&dbaseConnection_, &oracleConnection_}) {
        // The try block sits inside the loop so that a failure on the folder connection does not
        // keep the Oracle one from being closed.
        try {
            if (*connection && (*connection)->state() == ado::adStateOpen) (*connection)->close();
        } catch (...) {
            // a destructor: the alias goes whatever closing its own connections meets
        }
    }
}

std::string DbAlias::FileExtension(const std::string& path) {
    const std::size_t lastSeparator = path.find_last_of("/\\");
    const std::string fileName = lastSeparator == std::string::npos ? path : path.substr(lastSeparator + 1);
    const std::size_t dot = fileName.find('.');
    if (dot == std::string::npos) return {};
    return automation::LCase(automation::Trim(fileName.substr(dot + 1)));
}

void DbAlias::SetDatabase(const std::string& value) {
    const std::string extension = FileExtension(value);
    const char* type = typeOfExtension(extension);
    std::string database = value;
    if (extension == "txt" || extension == "txt;fixed" || extension == "dbf") {
        // "*.txt" is also the start of "*.txt;fixed", so one pattern serves both; the fixed format
        // then survives only in dbType_. A path to a single text file has no pattern and is
        // refused.
        const std::size_t pattern = patternPosition(value, extension == "dbf" ? "*.dbf" : "*.txt");
        if (pattern == std::string::npos)
            automation::raiseRuntimeError(automation::vb_error::kInvalidProcedureCall,
                                          "Invalid argument: the database \"" + value +
                                              "\" of a folder alias is the folder followed by \"/*." + extension +
                                              "\"");
        database = value.substr(0, pattern);
    }
    database_ = std::move(database);
    // SetDSN writes the same field, so when both recognise their value the later call decides the
    // type.
    if (type) dbType_ = type;
}

std::string DbAlias::DatabaseFileSpec() const {
    if (dbType_ == "Text" || dbType_ == "Text;FMT=Fixed") return database_ + "/*.txt";
    if (isDbaseType()) return database_ + "/*.dbf";
    return database_;
}

void DbAlias::SetDSN(const std::string& value) {
    dsn_ = automation::Trim(value);
    if (dsn_.empty()) return;
    std::string location;
    std::string driverFile;
    // Only the returned class matters here; location and driverFile are filled for the call's sake
    // and dropped.
    if (const char* type = dbTypeOfDsnClass(ClassifyOdbcDsn(dsn_, location, driverFile))) dbType_ = type;
}

std::string DbAlias::DBMSToDbType(const std::string& name) {
    // The comparisons are case-sensitive and expect an upper-cased name. Access and SQL Server
    // must match in full, while Oracle and DB2 may stand anywhere, so "DB2/NT" gives "DB2".
    if (name == "ACCESS") return "JET";
    if (name == automation::UCase("Microsoft SQL Server")) return "SQL";
    if (name.find("ORACLE") != std::string::npos) return "ORA";
    if (name.find("DB2") != std::string::npos) return "DB2";
    return "ODBC";
}

bool DbAlias::IsDbTypeName(const std::string& name) {
    return automation::isOneOf(name, {"JET", "SQL", "ORA", "DB2", "ODBC"});
}

bool DbAlias::isFileType() const {
    return automation::isOneOf(dbType_, {"HTML", "Text", "Text;FMT=Fixed", "Excel 5.0"});
}

bool DbAlias::isDbaseType() const { return automation::isOneOf(dbType_, {"dBaseIII", "dBaseIV", "dBase 5.0"}); }

std::int32_t DbAlias::ChannelType() const {
    // The type is still empty when neither setter recognised its value. A database alone, such as
    // "/in/a.csv", then counts as a file, and a data source is classified afresh on each call.
    if (dbType_.empty()) {
        if (!database_.empty() && dsn_.empty()) return kChannelFile;
        if (dsn_.empty()) return kChannelUnknown;
        std::string location;
        std::string driverFile;
        switch (ClassifyOdbcDsn(dsn_, location, driverFile)) {
        case kDsnDesktopDatabase: return kChannelJet;
        case kDsnSqlServer:
        case kDsnOracle:
        case kDsnDb2:
        case kDsnOther: return kChannelOdbc;
        // SetDSN sets no type for this class, so such a data source can arrive here with an empty
        // one.
        case kDsnNoDriver: return kChannelFile;
        default: return kChannelUnknown;
        }
    }
    const std::string type = automation::UCase(dbType_);
    if (automation::isOneOf(type, {"ODBC", "ORA", "DB2", "SQL"})) return kChannelOdbc;
    if (automation::isOneOf(type, {"JET", "ACCESS"})) return kChannelJet;
    // File and dBase types end here, and so does any type word not listed above.
    return kChannelFile;
}

std::string ConnectionPassword(const IDbAlias& alias) {
    // PWD() belongs to DbAlias and does not override an interface member, hence the cast. Another
    // implementation of IDbAlias yields an empty password.
    const auto* engineAlias = dynamic_cast<const DbAlias*>(&alias);
    return engineAlias ? engineAlias->PWD() : std::string();
}

sqltext::LiteralRules AliasLiteralRules(IDbAlias& alias) {
    const sqltext::DbmsKind kind = sqltext::dbmsKindOf(alias.GetDbProperty("DBMS Name"));
    sqltext::LiteralRules rules = sqltext::literalRulesOf(kind);
    // The property overrides the rule that came with the DBMS kind, in both directions: anything
    // but "Y" turns backslash escapes off.
    rules.backslashEscapes = alias.GetDbProperty("BACKSLASH_ESCAPES") == "Y";
    return rules;
}

std::string OracleOleDbConnectionString(const IDbAlias& alias, const std::string& server) {
    return OracleOleDbConnectionString(alias.uid(), ConnectionPassword(alias), server);
}

}  // namespace zelk
