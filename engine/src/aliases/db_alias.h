#pragma once
// The engine's database alias: its definition, what kind of source it names (its database
// type word and channel type, which pick the road of its statements), its connections opened
// on first use (ADO, the native link, a dBase folder connection, a second Oracle connection)
// and its catalogue. The public members beyond IDbAlias are the engine's own.

#include "base/message_sink.h"
#include "zelk/db_alias.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zelk {

class VumoLink;

// How the engine reaches an alias's source.
enum ChannelKind : std::int32_t {
    kChannelUnknown = 0,
    kChannelJet = 2,   // a desktop database, on the alias's ADO connection
    kChannelFile = 3,  // a file through the desktop database's external references
    kChannelOdbc = 4,  // an ODBC server, through the native link
};

// Whether the channel reaches a desktop database: the alias's own, or a file opened through it.
inline bool IsDesktopDatabaseChannel(std::int32_t channel) { return channel == kChannelJet || channel == kChannelFile; }

class DbAlias final : public IDbAlias {
public:
    DbAlias();
    ~DbAlias() override;
    DbAlias(const DbAlias&) = delete;
    DbAlias& operator=(const DbAlias&) = delete;

    // --- IDbAlias
    std::shared_ptr<ado::Connection> GetConnection() override { return AdoConnection(); }
    void OpenConnection() override { OpenAdoConnection(); }
    void CloseConnection() override { CloseAdoConnection(); }
    bool IsOpened() override { return HasAdoConnection(); }
    std::string name() const override { return name_; }
    std::string database() const override { return database_; }
    std::string DSN() const override { return dsn_; }
    std::string uid() const override { return uid_; }
    std::string GetDbProperty(const std::string& propName) override { return ReadDbProperty(propName); }
    std::shared_ptr<ado::Recordset> getDataTypes() override { return ProviderTypes(); }
    std::shared_ptr<automation::Collection> GetTables() override { return ReadTables(); }
    std::shared_ptr<automation::Collection> GetViews() override { return ReadViews(); }
    std::shared_ptr<automation::Collection> GetSynonyms() override { return ReadSynonyms(); }
    void Refresh() override { RefreshLists(); }
    std::shared_ptr<ado::Recordset> GetColumns(const std::string& tableName, const std::string& databaseName) override {
        return ReadColumns(tableName, databaseName);
    }
    std::shared_ptr<ado::Recordset> GetColumnsOfAllTables() override { return ReadAllColumns(); }
    std::shared_ptr<automation::Collection> GetPrimarykey(const std::string& tableName,
                                                          const std::string& databaseName) override {
        return ReadPrimaryKey(tableName, databaseName);
    }
    bool TableExist(const std::string& tableName) override { return FindTable(tableName); }
    std::shared_ptr<automation::Collection> GetTableIndexes(const std::string& tableName,
                                                            const std::string& databaseName) override {
        return ReadAliasIndexes(tableName, databaseName);
    }
    std::shared_ptr<automation::Collection> GetIndexColumns(const std::string& tableName, const std::string& idx,
                                                            const std::string& databaseName) override {
        return ReadIndexColumns(tableName, idx, databaseName);
    }
    std::shared_ptr<ado::Recordset> GetIndexRst(const std::string& tableName) override {
        return ReadIndexRst(tableName, {});
    }
    std::shared_ptr<ado::Recordset> GetColumnsFromODBC(const std::string& SchemaName, const std::string& tableName,
                                                       std::string& msg) override {
        return GetColumnsByODBC(SchemaName, tableName, msg);
    }
    std::shared_ptr<ado::Recordset> GetParametersFromODBC(const std::string& SchemaName, const std::string& procName,
                                                          std::string& msg) override {
        return MyGetParametersFromODBC(SchemaName, procName, msg);
    }
    std::shared_ptr<ado::Recordset> GetPrimaryKeyFromODBC(const std::string& SchemaName, const std::string& tableName,
                                                          std::string& msg) override {
        return MyGetPrimaryKeyFromODBC(SchemaName, tableName, msg);
    }
    std::shared_ptr<ado::Recordset> GetForeignKeyFromODBC(const std::string& SchemaName, const std::string& tableName,
                                                          std::string& msg) override {
        return MyGetForeignKeyFromODBC(SchemaName, tableName, msg);
    }
    std::shared_ptr<ado::Recordset> GetIndexFromODBC(const std::string& SchemaName, const std::string& tableName,
                                                     std::string& msg) override {
        return MyGetIndexFromODBC(SchemaName, tableName, msg);
    }
    bool IsOdbcFunOk(const std::string& OdbcFunName, std::string& msg) override {
        return MyIsOdbcFunOk(OdbcFunName, msg);
    }
    std::string GetDbKeywords() override { return ReadKeywords(); }

    // --- the catalogue as the ODBC driver gives it (failures go to msg)
    std::shared_ptr<ado::Recordset> GetColumnsByODBC(const std::string& SchemaName, const std::string& tableName,
                                                     std::string& msg);
    std::shared_ptr<ado::Recordset> MyGetParametersFromODBC(const std::string& SchemaName, const std::string& procName,
                                                            std::string& msg);
    std::shared_ptr<ado::Recordset> MyGetPrimaryKeyFromODBC(const std::string& SchemaName, const std::string& tableName,
                                                            std::string& msg);
    std::shared_ptr<ado::Recordset> MyGetForeignKeyFromODBC(const std::string& SchemaName, const std::string& tableName,
                                                            std::string& msg);
    std::shared_ptr<ado::Recordset> MyGetIndexFromODBC(const std::string& SchemaName, const std::string& tableName,
                                                       std::string& msg);
    bool MyIsOdbcFunOk(const std::string& OdbcFunName, std::string& msg);

    // --- the second connection of Oracle sources
    std::shared_ptr<ado::Connection> GetOraObdcCon();
    // ODBC_Driver_By "OLEDB": Oracle's OLE DB provider; anything else: a data source of the
    // Oracle ODBC driver that reaches the same server.
    void OpenOraConnection(std::shared_ptr<ado::Connection>& con, const std::string& ODBC_Driver_By,
                           std::string& errmsg);

    // --- definition (the engine sets these when it registers the alias)
    const std::string& Name() const { return name_; }
    void SetName(const std::string& value) { name_ = value; }
    const std::string& Database() const { return database_; }
    // Also takes the database type from the extension, and cuts a folder's file pattern.
    void SetDatabase(const std::string& value);
    // The database with the file pattern of a folder alias.
    std::string DatabaseFileSpec() const;
    // Trims the name and classifies the data source.
    void SetDSN(const std::string& value);
    const std::string& UID() const { return uid_; }
    void SetUID(const std::string& value) { uid_ = value; }
    const std::string& PWD() const { return pwd_; }
    void SetPWD(const std::string& value) { pwd_ = value; }

    // --- kind of source and what the connections reported
    const std::string& DbType() const { return dbType_; }
    const std::string& DataSourceName() const { return dataSourceName_; }
    const std::string& DriverName() const { return driverName_; }
    const std::string& DefaultDatabase() const { return defaultDatabase_; }
    // The DBMS name; a dBase alias opens its folder connection first to learn it.
    std::string DbmsName();
    static std::string DBMSToDbType(const std::string& name);
    static bool IsDbTypeName(const std::string& name);
    // The lower-cased, trimmed text after the first "." of the path's last part (a "." in a
    // folder name, such as that of ~/.local, is not taken for the file's extension).
    static std::string FileExtension(const std::string& path);
    std::int32_t ChannelType() const;
    bool IsOdbcServer() const { return ChannelType() == kChannelOdbc; }

    // --- connections
    // The ADO connection and the native link are handed out through a check of their session
    // (db_alias_connections.cpp): callers ask for them at each use and keep them no longer than
    // that use.
    std::shared_ptr<ado::Connection> AdoConnection();
    void SetAdoConnection(std::shared_ptr<ado::Connection> connection) {
        adoConnection_ = std::move(connection);
        adoReopenDue_ = false;
    }
    std::shared_ptr<VumoLink> NativeLink();
    void SetNativeLink(std::shared_ptr<VumoLink> link) { nativeLink_ = std::move(link); }
    // Where the alias shows its messages: its engine object's sink.
    void SetMessageSink(std::shared_ptr<const MessageSink> messages) { messages_ = std::move(messages); }
    void OpenAdoConnection();
    static bool HasDefaultDatabase(const ado::Connection& connection);
    void OpenNativeLink();
    void CloseAdoConnection();
    void CloseNativeLink();
    bool HasAdoConnection() const { return adoConnection_ != nullptr; }
    bool HasNativeLink() const { return nativeLink_ != nullptr; }
    std::shared_ptr<ado::Connection> OpenDbaseConnection();
    std::string ReadDbProperty(const std::string& propName);
    std::string ReadKeywords();

    // --- the catalogue
    std::shared_ptr<ado::Recordset> ProviderTypes();
    std::shared_ptr<automation::Collection> ReadTables();
    std::shared_ptr<automation::Collection> ReadViews();
    std::shared_ptr<automation::Collection> ReadSynonyms();
    void RefreshLists();
    std::shared_ptr<ado::Recordset> ReadColumns(const std::string& tableName, const std::string& databaseName);
    std::shared_ptr<ado::Recordset> ReadAllColumns();
    std::shared_ptr<automation::Collection> ReadPrimaryKey(const std::string& tableName,
                                                           const std::string& databaseName);
    bool FindTable(const std::string& tableName);
    // True when the catalogue holds the table that a statement would reach by this name
    // ("table", "schema.table", quoted parts keeping their case): unquoted names are compared
    // the way the database folds them.
    bool ReachesTable(const std::string& name);
    std::shared_ptr<automation::Collection> ReadAliasIndexes(const std::string& tableName,
                                                             const std::string& databaseName);
    std::shared_ptr<automation::Collection> ReadIndexColumns(const std::string& tableName, const std::string& indexName,
                                                             const std::string& databaseName);
    std::shared_ptr<ado::Recordset> ReadIndexRst(const std::string& tableName, const std::string& databaseName);
    bool SupportsCatalogs();
    bool SupportsSchemas();
    bool ReadPrimaryKeyByIndexes(const std::string& tableName, automation::Collection& keyColumns);
    bool ReadPrimaryKeyBySchema(const std::string& tableName, automation::Collection& keyColumns);

    // The lists Refresh keeps.
    const automation::Collection& TableList() const { return *tableList_; }
    const automation::Collection& ViewList() const { return *viewList_; }
    const automation::Collection& SynonymList() const { return *synonymList_; }

private:
    bool openWithAliasString();
    void abandonFailedOpening(bool reopening);
    void reopenOracleConnection();
    void readConnectionFacts(std::string& step);
    std::string oracleServerOfDsn(std::string server) const;
    std::shared_ptr<ado::Connection> requireConnection();
    std::string tableNameForSource(const std::string& tableName);
    automation::Variant catalogRestriction();
    // The database a catalogue read of the table names: the one given, else for an unqualified
    // name on a server of several databases the connection's current one, else none.
    std::string catalogOfTable(const std::string& tableName, const std::string& databaseName);
    automation::Variant schemaRestriction();
    std::shared_ptr<ado::Recordset> tablesOfType(const char* type);
    bool isFileType() const;
    bool isDbaseType() const;
    template <typename Read>
    auto nativeRoad(std::string& msg, Read read) -> decltype(read(std::declval<VumoLink&>()));

    std::string name_;
    std::string dsn_;
    std::string database_;
    std::string uid_;
    std::string pwd_;
    std::string dbType_;
    std::shared_ptr<ado::Connection> adoConnection_;
    // The ADO connection was closed for its lost session and is to be opened again.
    bool adoReopenDue_ = false;
    std::shared_ptr<VumoLink> nativeLink_;
    std::string dbmsName_;
    std::string dataSourceName_;
    std::string driverName_;
    std::string defaultDatabase_;
    std::shared_ptr<ado::Recordset> providerTypes_;
    bool catalogsProbed_ = false;
    bool hasCatalogs_ = false;
    bool schemasProbed_ = false;
    bool hasSchemas_ = false;
    std::shared_ptr<automation::Collection> tableList_;
    std::shared_ptr<automation::Collection> viewList_;
    std::shared_ptr<automation::Collection> synonymList_;
    std::shared_ptr<ado::Connection> dbaseConnection_;
    std::shared_ptr<ado::Connection> oracleConnection_;
    bool dbaseTried_ = false;
    std::shared_ptr<const MessageSink> messages_ = MessageSink::Process();
};

}  // namespace zelk
