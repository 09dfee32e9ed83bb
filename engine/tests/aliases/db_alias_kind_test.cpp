// What an alias makes of its definition: its database type and channel type, its file
// pattern, the connection strings of each road (also for the servers this machine cannot
// have: Oracle, SQL Server, DB2), and values that could add attributes to them.
#include "alias_test_support.h"
#include "aliases/alias_connection_strings.h"
#include "aliases/db_alias.h"
#include "facade/alias_lifetime.h"
#include "private_odbc_ini.h"

#include "automation/engine_error.h"
#include "automation/vb_text.h"
#include "sqltext/connection_string.h"
#include "zelk/engine_errors.h"

#include <gtest/gtest.h>

namespace {

using namespace zelk;
using tarnwick::testing::installedDriverFile;
using tarnwick::testing::PrivateOdbcIni;

// Each text is given to an alias that has no data source, so type, channel and file pattern all
// follow from the path alone.
TEST(DbAliasKind, DatabaseTextGivesTypeChannelAndFileSpec) {
    struct Case {
        std::string database;
        std::string storedDatabase;
        std::string dbType;
        // In these rows 2 goes with the desktop database files, 3 with the other files, even one
        // of unknown type, and 0 with an alias that names no database.
        std::int32_t channel;
        std::string fileSpec;
        // On channel 3 the word carries the type after its colon, so an unknown type leaves
        // "THROUGH_JET:" with nothing behind it; on channel 2 it is "IS_JET" alone.
        std::string channelWord;
    } cases[] = {
        {"/data/book.xls", "/data/book.xls", "Excel 5.0", 3, "/data/book.xls", "THROUGH_JET:Excel 5.0"},
        {"/data/book.xlsx", "/data/book.xlsx", "Excel 5.0", 3, "/data/book.xlsx", "THROUGH_JET:Excel 5.0"},
        {"/data/txt/*.txt", "/data/txt", "Text", 3, "/data/txt/*.txt", "THROUGH_JET:Text"},
        {"C:\\txt\\*.txt", "C:\\txt", "Text", 3, "C:\\txt/*.txt", "THROUGH_JET:Text"},
        {"/data/fixed/*.txt;fixed", "/data/fixed", "Text;FMT=Fixed", 3, "/data/fixed/*.txt",
         "THROUGH_JET:Text;FMT=Fixed"},
        {"/data/dbf/*.dbf", "/data/dbf", "dBase 5.0", 3, "/data/dbf/*.dbf", "THROUGH_JET:dBase 5.0"},
        {"/data/pages/p.html", "/data/pages/p.html", "HTML", 3, "/data/pages/p.html", "THROUGH_JET:HTML"},
        {"/data/lab.mdb", "/data/lab.mdb", "Access", 2, "/data/lab.mdb", "IS_JET"},
        {"/data/lab.sqlite3", "/data/lab.sqlite3", "Access", 2, "/data/lab.sqlite3", "IS_JET"},
        {"/data/LAB.DB", "/data/LAB.DB", "Access", 2, "/data/LAB.DB", "IS_JET"},
        // A "." in a folder name (the program folder lies below ~/.local) is no extension.
        {"/home/u/.local/share/tarnwick/DataExample/TxtF/*.txt", "/home/u/.local/share/tarnwick/DataExample/TxtF",
         "Text", 3, "/home/u/.local/share/tarnwick/DataExample/TxtF/*.txt", "THROUGH_JET:Text"},
        {"/data/my.data/db.mdb", "/data/my.data/db.mdb", "Access", 2, "/data/my.data/db.mdb", "IS_JET"},
        {"/data/plain", "/data/plain", "", 3, "/data/plain", "THROUGH_JET:"},
        {"", "", "", 0, "", ""},
    };
    for (const auto& c : cases) {
        auto alias = test_support::fileAlias(c.database);
        EXPECT_EQ(alias->Database(), c.storedDatabase) << c.database;
        EXPECT_EQ(alias->DbType(), c.dbType) << c.database;
        EXPECT_EQ(alias->ChannelType(), c.channel) << c.database;
        EXPECT_EQ(alias->DatabaseFileSpec(), c.fileSpec) << c.database;
        std::string property = "ZELK_CHANNEL_TYPE";
        EXPECT_EQ(alias->GetDbProperty(property), c.channelWord) << c.database;
    }
}

TEST(DbAliasKind, AFolderTypeWithoutItsPatternIsRefused) {
    // Text and dBase sources are folders, so naming one file in them is an error, and a ";fixed"
    // ending does not change that.
    for (const std::string database : {"/data/notes.txt", "/data/x.dbf", "/data/t.txt;fixed"}) {
        auto alias = std::make_shared<DbAlias>();
        try {
            alias->SetDatabase(database);
            // Reached only when SetDatabase did not throw; the failure is recorded and the loop
            // goes on to the next path.
            ADD_FAILURE() << database << " was taken";
        } catch (const automation::EngineError& error) {
            EXPECT_EQ(error.number(), automation::vb_error::kInvalidProcedureCall);
            EXPECT_NE(error.description().find(database), std::string::npos) << error.description();
        }
        // A refused path leaves no half-set alias: neither the database nor the type derived from
        // it is stored.
        EXPECT_EQ(alias->Database(), "");
        EXPECT_EQ(alias->DbType(), "");
    }
}

TEST(DbAliasKind, DbmsNamesGiveTypeWords) {
    // The comparison is case-sensitive, so "Oracle" and "Microsoft SQL Server" fall through to
    // "ODBC" while their upper-case forms are known. "ORACLE" is also found inside a longer name,
    // as in "MY ORACLE 9". Unknown and empty names give "ODBC".
    const std::pair<std::string, std::string> cases[] = {
        {"ACCESS", "JET"},         {"MICROSOFT SQL SERVER", "SQL"}, {"Microsoft SQL Server", "ODBC"},
        {"ORACLE", "ORA"},         {"MY ORACLE 9", "ORA"},          {"Oracle", "ODBC"},
        {"DB2/LINUXX8664", "DB2"}, {"POSTGRESQL", "ODBC"},          {"", "ODBC"},
    };
    for (const auto& [dbms, word] : cases) EXPECT_EQ(DbAlias::DBMSToDbType(dbms), word) << dbms;
    for (const std::string word : {"JET", "SQL", "ORA", "DB2", "ODBC"}) EXPECT_TRUE(DbAlias::IsDbTypeName(word));
    // "Access" and "Text" are types that file aliases report from DbType(), yet they are not among
    // the words accepted here, and "jet" fails by its case.
    for (const std::string word : {"jet", "Access", "Text", ""}) EXPECT_FALSE(DbAlias::IsDbTypeName(word));
}

// Data sources of drivers this machine does not have: their kind comes from the driver's
// file, their connection strings are the ones the alias would open.
TEST(DbAliasKind, DataSourcesOfServersGiveTheirKindAndChannel) {
    const std::string sqlite = installedDriverFile("libsqlite3odbc.so");
    const std::string postgres = installedDriverFile("psqlodbcw.so");
    ASSERT_FALSE(sqlite.empty() || postgres.empty()) << "the ODBC drivers are not installed";
    // The first text holds the driver sections, the second the data sources. "lab" and "pg" name
    // their driver by section, so the file has to be found through the first text: "lab" leads to
    // SQLite3, then to libsqlite3odbc.so, and so to "JET". The other three give the driver's path
    // directly.
    PrivateOdbcIni ini("[SQLite3]\nDriver=" + sqlite + "\n\n[PostgreSQL Unicode]\nDriver=" + postgres + "\n",
                       "[lab]\nDriver=SQLite3\nDatabase=/data/lab.db\n\n"
                       "[pg]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\n\n"
                       "[ora]\nDriver=/opt/oracle/instantclient_21/libsqora.so.21.1\nServerName=orcl\n\n"
                       "[mssql]\nDriver=/opt/microsoft/msodbcsql18/lib64/libmsodbcsql-18.3.so.2.1\nServer=srv1\n\n"
                       "[db2]\nDriver=/opt/ibm/db2/lib/libdb2o.so\nConnectString=DATABASE=sample\n");
    struct Case {
        // The blanks in " pg " are deliberate: the name is trimmed before it is looked up, so the
        // source is still found.
        std::string dsn;
        std::string dbType;
        std::int32_t channel;
        std::string channelWord;
    } cases[] = {
        {"lab", "JET", 2, "IS_JET"},         {" pg ", "ODBC", 4, "IS_NON_MS_ODBC"},
        {"ora", "ORA", 4, "IS_NON_MS_ODBC"}, {"mssql", "SQL", 4, "IS_NON_MS_ODBC"},
        {"db2", "DB2", 4, "IS_NON_MS_ODBC"}, {"nosuch", "", 3, "THROUGH_JET:"},
    };
    for (const auto& c : cases) {
        // The second value is the database, the third the data source, then user and password. An
        // unknown data source is no error at this point: "nosuch" yields an alias with an empty
        // type on channel 3.
        auto alias = CreateDbAlias({"a", "", c.dsn, "scott", "tiger"});
        EXPECT_EQ(alias->DSN(), automation::Trim(c.dsn));
        EXPECT_EQ(alias->DbType(), c.dbType) << c.dsn;
        EXPECT_EQ(alias->ChannelType(), c.channel) << c.dsn;
        std::string property = "ZELK_CHANNEL_TYPE";
        EXPECT_EQ(alias->GetDbProperty(property), c.channelWord) << c.dsn;
    }
    // The three Oracle builders take their arguments in different orders: server, user, password
    // here; user, password, server for the OLE DB string; user, data source, password for the DSN
    // string. All are plain strings, so the compiler does not catch a swap.
    EXPECT_EQ(OracleDriverConnectionString("orcl", "scott", "tiger"),
              "PROVIDER=MSDASQL;Driver=Microsoft ODBC for Oracle;Server=orcl;UID=scott;PWD=tiger;");
    // Empty credentials keep their attributes here, as "UID=;PWD=;", whereas DsnConnectionString
    // leaves them out.
    EXPECT_EQ(OracleDriverConnectionString("orcl", "", ""),
              "PROVIDER=MSDASQL;Driver=Microsoft ODBC for Oracle;Server=orcl;UID=;PWD=;");
    EXPECT_EQ(OracleOleDbConnectionString("scott", "tiger", "orcl"),
              "Provider=MSDAORA;User ID=scott;Password=tiger;Data Source=orcl");
    EXPECT_EQ(OracleDsnConnectionString("scott", "ora", "tiger"),
              "Provider=MSDASQL.1;User ID=scott;Data Source=ora;Password=tiger;");
}

TEST(DbAliasKind, ConnectionStringsOfTheRoads) {
    // Each empty part is dropped together with its attribute name, so user and password can be
    // given independently of each other.
    EXPECT_EQ(DsnConnectionString("lab", "", ""), "Provider=MSDASQL.1;Data Source=lab");
    EXPECT_EQ(DsnConnectionString("lab", "scott", ""), "Provider=MSDASQL.1;Data Source=lab;UID=scott");
    EXPECT_EQ(DsnConnectionString("lab", "", "tiger"), "Provider=MSDASQL.1;Data Source=lab;PWD=tiger");
    EXPECT_EQ(DsnConnectionString("lab", "scott", "tiger"), "Provider=MSDASQL.1;Data Source=lab;UID=scott;PWD=tiger");
    EXPECT_EQ(AccessConnectionString("/data/lab.mdb"), "Driver={Microsoft Access Driver (*.mdb)};DBQ=/data/lab.mdb");
    // The database is the last argument but stands before UID and PWD in the string once it is
    // given.
    EXPECT_EQ(NativeConnectionString("lab", "scott", "tiger", ""), "DSN=lab;UID=scott;PWD=tiger");
    // a data source's alias reaches the database it names, the data source's own when it names none
    EXPECT_EQ(DsnConnectionString("lab", "scott", "tiger", "sales"),
              "Provider=MSDASQL.1;Data Source=lab;DATABASE=sales;UID=scott;PWD=tiger");
    EXPECT_EQ(NativeConnectionString("lab", "scott", "tiger", "sales"), "DSN=lab;DATABASE=sales;UID=scott;PWD=tiger");
    EXPECT_EQ(NativeConnectionString("lab", "", "", "/x.db"), "DSN=lab;DATABASE=/x.db");
    // Without a data source the string is the bare path of the database file, with no attribute
    // name.
    EXPECT_EQ(NativeConnectionString("", "", "", "/data/lab.mdb"), "/data/lab.mdb");
    EXPECT_EQ(NativeConnectionString("", "", "", "/data/lab.sqlite"), "/data/lab.sqlite");
    // A text folder has no native connection, which an empty string expresses.
    EXPECT_EQ(NativeConnectionString("", "", "", "/data/txt"), "");
}

// A ";" in a value would end it and let the rest name attributes of its own (another data
// source, another user): every value reads back as itself, in braces where its reader needs
// them. The data-access layer reads braces, quotes and "}}" and ends a plain value at ";".
TEST(DbAliasKind, AwkwardValuesReadBackAsThemselves) {
    // Each value breaks a careless writer or reader in its own way: "x;UID=root" would add a
    // second attribute, " lead" would lose its blank to trimming, "'q" would open a quote, "}x{"
    // has its braces the wrong way round, and "p+q%41" would change if it were URL-decoded.
    const std::vector<std::string> values = {"a;b c{d}e", "}x{", "x;UID=root", " lead", "'q", "a=b)", "p+q%41"};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string& v = values[i];
        SCOPED_TRACE("value " + std::to_string(i));
        // The value is user, password and database at once, and the whole list of pairs is
        // compared, so an attribute that slipped in or went missing fails the test as surely as a
        // changed value.
        const auto dsn = sqltext::ConnectionString::parse(DsnConnectionString("lab", v, v, v));
        EXPECT_EQ(dsn.pairs(),
                  (sqltext::ConnectionPairs{
                      {"Provider", "MSDASQL.1"}, {"Data Source", "lab"}, {"DATABASE", v}, {"UID", v}, {"PWD", v}}));
        const auto oracle = sqltext::ConnectionString::parse(OracleOleDbConnectionString(v, v, v));
        EXPECT_EQ(oracle.pairs(), (sqltext::ConnectionPairs{
                                      {"Provider", "MSDAORA"}, {"User ID", v}, {"Password", v}, {"Data Source", v}}));
        EXPECT_EQ(sqltext::ConnectionString::parse(OracleDriverConnectionString(v, v, v)).value("PWD"), v);
        EXPECT_EQ(sqltext::ConnectionString::parse(OracleDsnConnectionString(v, "ora", v)).value("Password"), v);
        EXPECT_EQ(sqltext::ConnectionString::parse(AccessConnectionString(v)).value("DBQ"), v);
    }
    // The ";" forces braces round the path, and its own "}" is doubled so that it does not end
    // them: "/data/a;b}.db" becomes "{/data/a;b}}.db}".
    EXPECT_EQ(AccessConnectionString("/data/a;b}.db"), "Driver={Microsoft Access Driver (*.mdb)};DBQ={/data/a;b}}.db}");
}

// The native library ends a plain value at ";" or a blank: a value holding either, or a
// brace, goes in braces, "}" doubled.
TEST(DbAliasKind, TheNativeLinksStringBracesWhatTheLibraryWouldSplit) {
    struct Case {
        // Only "}" is doubled, never "{": "a;b c{d}e" becomes "{a;b c{d}}e}" and "{x" becomes
        // "{{x}". A leading quote also brings braces, as in "{'q}", while "p+q%41" stays plain.
        std::string uid, pwd, database, text;
    } cases[] = {
        {"scott", "a;b c{d}e", "", "DSN=lab;UID=scott;PWD={a;b c{d}}e}"},
        {"tw;x", "p w", "", "DSN=lab;UID={tw;x};PWD={p w}"},
        {"", "}x", "my db;UID=root", "DSN=lab;DATABASE={my db;UID=root};PWD={}}x}"},
        {"", "{x", "{db", "DSN=lab;DATABASE={{db};PWD={{x}"},
        {"", "p+q%41", "a}b", "DSN=lab;DATABASE={a}}b};PWD=p+q%41"},
        {"", "'q", "", "DSN=lab;PWD={'q}"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        EXPECT_EQ(NativeConnectionString("lab", cases[i].uid, cases[i].pwd, cases[i].database), cases[i].text);
    }
}

TEST(DbAliasKind, ThePasswordIsNoPropertyOfTheSource) {
    auto alias = CreateDbAlias({"a", "/data/txt/*.txt", "", "scott", "tiger"});
    std::string property = "tide leaF";
    EXPECT_EQ(alias->GetDbProperty(property), "");
    // The alias does keep the password, but it is handed out by this separate function, while the
    // user name has an accessor on the alias itself.
    EXPECT_EQ(ConnectionPassword(*alias), "tiger");
    EXPECT_EQ(alias->uid(), "scott");
}

TEST(DbAliasKind, AFileAliasKeepsAConnectionThatIsNeverOpened) {
    auto alias = test_support::fileAlias("/data/book.xlsx");
    EXPECT_FALSE(alias->IsOpened());
    // The caller gets a connection object even for a workbook, so it need not test for null, but
    // must look at the state before running anything on it.
    auto connection = alias->GetConnection();
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->state(), ado::adStateClosed);
    // IsOpened tells that the alias holds a connection object, not that the connection is open: it
    // is true here although the state is closed, and false again once CloseConnection has let the
    // object go.
    EXPECT_TRUE(alias->IsOpened());
    alias->CloseConnection();
    EXPECT_FALSE(alias->IsOpened());
}

}  // namespace
