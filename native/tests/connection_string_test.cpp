// Connection strings of OpenDatabase.

#include <gtest/gtest.h>

#include "connection_string.h"
#include "jet/extension.h"

namespace vumo {
namespace {

// One connection text and what the parser must make of it. The table further down feeds these rows
// to a single test body, which first compares whether a target came back at all and reads the four
// result fields only if one did, so the empty strings of a refused row are never looked at. The
// pointers own nothing: they lead to literals or to the namespace-level strings below, which live
// as long as the program.
struct ParseCase {
    const char* text;
    bool valid;
    bool desktopFile;
    const char* dataSource;
    const char* user;
    const char* password;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. The cut at 60 characters keeps the 319-character path of kDeepFile out of the test
// listing.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << std::string(c.text).substr(0, 60); }

class ConnectionStringTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ConnectionStringTest, Parses) {
    const ParseCase& c = GetParam();
    const auto target = parseConnectionString(c.text);
    // ASSERT leaves the test on a mismatch, so past this line an empty target means a text that
    // was meant to be refused.
    ASSERT_EQ(target.has_value(), c.valid) << c.text;
    if (!target) return;
    EXPECT_EQ(target->desktopFile, c.desktopFile);
    EXPECT_EQ(target->dataSource, c.dataSource);
    EXPECT_EQ(target->user, c.user);
    EXPECT_EQ(target->password, c.password);
}

const std::string kDeepFile = "/home/user/" + std::string(300, 'f') + "/Lab.mdb";
const std::string kLongName(120, 'n');
const std::string kLongUser(80, 'u');
// Has to stay below the two strings it joins: namespace-level objects of one file are initialised
// in the order of their definitions.
const std::string kLongDsn = "dsn=" + kLongName + ";uid=" + kLongUser;

// The rows fix these rules. A semicolon or a space ends a part, and a value keeps later equals
// signs: pwd=a=b=c gives a=b=c. A repeated key takes its last value. Ten parts are accepted, the
// eleventh (uid=k) refuses the text. Only .mdb and .MDB pass for that ending, while .Sqlite passes
// in mixed case. A text that starts with a known key is no file, whatever its ending.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConnectionStringTest,
    ::testing::Values(
        ParseCase{"dsn=Sales;uid=scott;pwd=", true, false, "Sales", "scott", ""},
        ParseCase{"DSN=Sales UID=scott", true, false, "Sales", "scott", ""},
        ParseCase{"  dsn=Sales;;; usr=ann  ", true, false, "Sales", "ann", ""},
        ParseCase{"dsn=Sales;pwd=a=b=c", true, false, "Sales", "", "a=b=c"},
        ParseCase{"dsn=Old;dsn=New", true, false, "New", "", ""},
        ParseCase{"==dsn=Sales", true, false, "Sales", "", ""}, ParseCase{"uid=scott", false, false, "", "", ""},
        ParseCase{"dsn=Sales;server=x", false, false, "", "", ""},
        ParseCase{"dsn=Sales;=;uid=a", false, false, "", "", ""}, ParseCase{"dsn", false, false, "", "", ""},
        ParseCase{"dsn=", false, false, "", "", ""}, ParseCase{"", false, false, "", "", ""},
        ParseCase{"DRIVER={SQLite3};Database=/tmp/x", false, false, "", "", ""},
        ParseCase{"dsn=a;uid=b;pwd=c;uid=d;uid=e;uid=f;uid=g;uid=h;uid=i;uid=j", true, false, "a", "j", "c"},
        ParseCase{"dsn=a;uid=b;pwd=c;uid=d;uid=e;uid=f;uid=g;uid=h;uid=i;uid=j;uid=k", false, false, "", "", ""},
        ParseCase{"/data/Lab.mdb", true, true, "/data/Lab.mdb", "", ""},
        ParseCase{"/data/LAB.MDB", true, true, "/data/LAB.MDB", "", ""},
        ParseCase{"/data/Lab.Mdb", false, false, "", "", ""},
        ParseCase{"/data/store.DB", true, true, "/data/store.DB", "", ""},
        ParseCase{"/data/store.Sqlite", true, true, "/data/store.Sqlite", "", ""},
        ParseCase{"/data/store.sqlite3", true, true, "/data/store.sqlite3", "", ""},
        ParseCase{"dsn=my.dbserver", true, false, "my.dbserver", "", ""},
        ParseCase{"dsn=Sales;uid=x.mdb", true, false, "Sales", "x.mdb", ""},
        ParseCase{"dsn=Sales;uid=scott;pwd=secret.db", true, false, "Sales", "scott", "secret.db"},
        ParseCase{"dsn=orders.sqlite", true, false, "orders.sqlite", "", ""},
        ParseCase{"uid=x.mdb", false, false, "", "", ""}, ParseCase{"dsn=Sales;server=x.db", false, false, "", "", ""},
        ParseCase{"/data/a=b.db", true, true, "/data/a=b.db", "", ""},
        ParseCase{"/home/me/My Files/Lab.mdb", true, true, "/home/me/My Files/Lab.mdb", "", ""},
        ParseCase{"/data/x.db;LoadExt=/tmp/evil.so;y.db", false, false, "", "", ""},
        ParseCase{kDeepFile.c_str(), true, true, kDeepFile.c_str(), "", ""},
        ParseCase{kLongDsn.c_str(), true, false, kLongName.c_str(), kLongUser.c_str(), ""}));

// The database the driver connects to instead of the data source's own. A value in braces
// holds separators and "}}" for "}", and never adds a part of its own.
TEST(ConnectionStringDatabase, IsReadPlainOrInBraces) {
    // A brace opens a quoted value only as its first character, so x{y} stays as written. Inside,
    // a doubled closing brace gives one and a single one ends the value: {a;b c{d}}e} becomes a;b
    // c{d}e. A value left open, or text right after the closing brace as in {a}b, refuses the
    // whole string.
    struct Case {
        const char* text;
        bool valid;
        const char* database;
        const char* user;
        const char* password;
    } cases[] = {
        {"dsn=Sales;database=Other;uid=scott", true, "Other", "scott", ""},
        {"dsn=Sales;DATABASE={we;ird db};uid=scott;pwd=x", true, "we;ird db", "scott", "x"},
        {"dsn=Sales;database={a;uid=root};uid=scott", true, "a;uid=root", "scott", ""},
        {"dsn=Sales;database={cur}}ly}", true, "cur}ly", "", ""},
        {"dsn=Sales;database={{x}", true, "{x", "", ""},
        {"dsn=Sales;pwd={se;cret} uid=ann", true, "", "ann", "se;cret"},
        {"DSN=Sales;UID={tw;x};PWD={a;b c{d}}e}", true, "", "tw;x", "a;b c{d}e"},
        {"DSN=Sales;PWD={}}{=;PWD=x}", true, "", "", "}{=;PWD=x"},
        {"dsn=Sales;database={open", false, "", "", ""},
        {"dsn=Sales;database={a}b", false, "", "", ""},
        {"dsn=Sales;database=x{y}", true, "x{y}", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto target = parseConnectionString(c.text);
        ASSERT_EQ(target.has_value(), c.valid);
        // A refused row has no fields to compare, but the rows after it still have to run, hence
        // continue and not return.
        if (!target) continue;
        EXPECT_EQ(target->dataSource, "Sales");
        EXPECT_EQ(target->database, c.database);
        EXPECT_EQ(target->user, c.user);
        EXPECT_EQ(target->password, c.password);
    }
    // a file whose path holds "={" is still a file
    EXPECT_TRUE(parseConnectionString("/data/a={b.db")->desktopFile);
}

TEST(DesktopDriverConnectionText, NamesTheSqliteDriverAndRefusesMissingFiles) {
    // The whole text is compared, so adding, dropping or reordering a part changes this test. No
    // file is needed at the path.
    EXPECT_EQ(desktopDriverConnectionText("/data/Lab.mdb"),
              "DRIVER=SQLite3;Database=/data/Lab.mdb;NoCreat=1;StepAPI=1;Timeout=5000;LoadExt=" + jet::extensionPath());
    // A semicolon ends a part of the driver's text: Database would stop at /data/a and b.db would
    // be read as the next part. Such a path gives no text at all.
    EXPECT_EQ(desktopDriverConnectionText("/data/a;b.db"), std::nullopt);
}

}  // namespace
}  // namespace vumo
