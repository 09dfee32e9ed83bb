/*
 * Runs the set-up of the application's SQLite databases in a temporary folder and then checks the
 * files and the schema it made. The first fixture only prepares a path, so its tests control when
 * the set-up runs and in what state it finds the folder. The second runs the set-up and keeps a
 * connection open for tests that insert rows and read back what the schema made of them. Refusals
 * are seen as a non-empty error text from SQLite. The last test repeats a delete through the ODBC
 * driver.
 */
#include "zelk/application_database_setup.h"
#include "registry/user_folders.h"
#include "test_services.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

// SecondStartChangesNothing pairs its saved states with these names by index.
const char* const kDatabases[] = {zelk::kApplicationDatabaseFile, zelk::kUserFunctionDatabaseFile,
                                  zelk::kExampleDatabaseFile};

// Tells whether a file was touched: a replaced file shows in the inode, a rewritten one in the
// size or the time, which is compared down to the nanosecond.
struct FileState {
    ino_t inode;
    off_t size;
    timespec modified;
    bool operator==(const FileState& o) const {
        return inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileState stateOf(const std::string& path) {
    struct stat info {};
    // A failed stat is only reported, and the zeroed structure then gives a state of zeros.
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return {info.st_ino, info.st_size, info.st_mtim};
}

struct SqliteClose {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

// A connection to a database of the set-up, foreign keys off as on an ODBC connection.
class Database {
public:
    explicit Database(const std::string& path) {
        sqlite3* handle = nullptr;
        // Without the create flag a missing file is an error; otherwise a test could pass on an
        // empty database it had just made itself.
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK) << path;
        // SQLite usually hands out a handle even when opening fails, and it must be closed as
        // well, so it is stored in either case.
        db_.reset(handle);
    }
    // Runs the statements; the error text, "" on success.
    std::string run(const std::string& sql) {
        char* message = nullptr;
        // Several statements may be given at once. Execution stops at the first that fails, and
        // those before it stay in effect unless a transaction surrounds them.
        int rc = sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message);
        std::string text = rc == SQLITE_OK ? "" : (message ? message : "error");
        // SQLite allocates the message, so it needs sqlite3_free; its text was copied before, and
        // freeing null does nothing.
        sqlite3_free(message);
        return text;
    }
    // The first column of every row, as texts ("NULL" for null), joined by ",".
    std::string column(const std::string& sql) {
        std::string result;
        // The lambda captures nothing, so that it can be passed as a C callback; the result string
        // travels through the void pointer. Returning 0 asks for the next row.
        auto collect = [](void* out, int, char** values, char**) {
            auto& text = *static_cast<std::string*>(out);
            if (!text.empty()) text += ",";
            text += values[0] ? values[0] : "NULL";
            return 0;
        };
        char* message = nullptr;
        // A failed query marks the test as failed but does not end it; the caller gets the rows
        // collected so far.
        if (sqlite3_exec(db_.get(), sql.c_str(), collect, &result, &message) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << (message ? message : "");
            sqlite3_free(message);
        }
        return result;
    }

private:
    std::unique_ptr<sqlite3, SqliteClose> db_;
};

class ApplicationDatabaseSetup : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = tarnwick::testing::makeTempFolder("setup");
        // Neither this folder nor its parent is created here, so a first start has to make both.
        root_ = base_ + "/home/tarnwick";
    }
    // A test may leave the folder without write permission, and its entries could then not be
    // removed. If the folder does not exist, chmod just fails and the result is ignored.
    void TearDown() override {
        ::chmod(root_.c_str(), 0700);
        fs::remove_all(base_);
    }
    std::string path(const char* file) const { return root_ + "/" + file; }
    std::string base_, root_;
};

TEST_F(ApplicationDatabaseSetup, FirstStartCreatesTheFolderAndTheDatabases) {
    // The slash at the end must make no difference; other tests pass the folder without it.
    ASSERT_TRUE(zelk::SetUpApplicationDatabase(root_ + "/"));
    struct stat info {};
    ASSERT_EQ(::stat(root_.c_str(), &info), 0);
    // The mask leaves the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    for (const char* file : kDatabases) {
        ASSERT_EQ(::stat(path(file).c_str(), &info), 0) << file;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
        EXPECT_EQ(Database(path(file)).column("PRAGMA integrity_check"), "ok") << file;
        // WAL mode is stored in the database file, so a new connection sees what the set-up chose.
        EXPECT_EQ(Database(path(file)).column("PRAGMA journal_mode"), "wal") << file;
    }
    Database app(path(zelk::kApplicationDatabaseFile));
    // The name filter leaves out SQLite's own tables, such as sqlite_sequence. QUERY sorts before
    // Q_ALL_JOBS because "U" comes before "_" in ASCII.
    EXPECT_EQ(app.column("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite%' "
                         "ORDER BY name"),
              "BATCH_JOB,COPY_COLUMN,COPY_DB,COPY_TABLE,DATA_TRANS_JOB,JOB_ORDER,JOB_RESULT,QUERY,Q_ALL_JOBS,TASK,USER,"
              "VALIDATION_JOB,VALIDATION_RULE");
    Database lab(path(zelk::kExampleDatabaseFile));
    EXPECT_EQ(lab.column("SELECT count(*) FROM LAB_SAMPLE"), "5");
    // No file with the partial mark in its path may remain after a successful set-up.
    for (const auto& entry : fs::recursive_directory_iterator(root_))
        EXPECT_EQ(entry.path().string().find(".partial-"), std::string::npos) << entry.path();
}

TEST_F(ApplicationDatabaseSetup, SecondStartChangesNothing) {
    ASSERT_TRUE(zelk::SetUpApplicationDatabase(root_));
    // The row would be lost if the second start built the database again. The unnamed connection
    // closes at the end of the statement, which moves the write-ahead log into the main file, so
    // the states below are taken from a settled file.
    ASSERT_EQ(Database(path(zelk::kApplicationDatabaseFile)).run("INSERT INTO USER (USER_NAME) VALUES ('ann')"), "");
    std::vector<FileState> before;
    for (const char* file : kDatabases) before.push_back(stateOf(path(file)));
    ASSERT_TRUE(zelk::SetUpApplicationDatabase(root_));
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(stateOf(path(kDatabases[i])) == before[i]) << kDatabases[i];
    EXPECT_EQ(Database(path(zelk::kApplicationDatabaseFile)).column("SELECT USER_NAME FROM USER"), "ann");
}

TEST_F(ApplicationDatabaseSetup, MissingDatabaseIsMadeAgainAlone) {
    ASSERT_TRUE(zelk::SetUpApplicationDatabase(root_));
    const FileState app = stateOf(path(zelk::kApplicationDatabaseFile));
    fs::remove(path(zelk::kExampleDatabaseFile));
    ASSERT_TRUE(zelk::SetUpApplicationDatabase(root_));
    EXPECT_TRUE(fs::exists(path(zelk::kExampleDatabaseFile)));
    // The unchanged inode, size and time show that restoring one database did not touch the other.
    EXPECT_TRUE(stateOf(path(zelk::kApplicationDatabaseFile)) == app);
}

TEST_F(ApplicationDatabaseSetup, ReadOnlyOrForeignFolderIsAClearError) {
    ASSERT_EQ(fs::create_directories(root_), true);
    // Mode 0500 allows reading and entering the folder but no new files. Root may write in spite
    // of it, so under root a failed write alone would not bring the error expected here.
    ASSERT_EQ(::chmod(root_.c_str(), 0500), 0);
    try {
        zelk::SetUpApplicationDatabase(root_);
        ADD_FAILURE() << "a read-only program folder was accepted";
    } catch (const registry::FolderError& e) {
        EXPECT_NE(std::string(e.what()).find(root_), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos) << e.what();
    }
    // The refusal must come before the first database is created.
    EXPECT_FALSE(fs::exists(path(zelk::kApplicationDatabaseFile)));

    // Write permission is given back, so that the owner is the only reason left for a refusal.
    ASSERT_EQ(::chmod(root_.c_str(), 0700), 0);
    std::string foreign = root_;
    // Only root can give a folder away, here to user 65534. Any other user takes "/" instead,
    // which normally belongs to root.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    } else {
        foreign = "/";
    }
    try {
        zelk::SetUpApplicationDatabase(foreign);
        ADD_FAILURE() << "another user's program folder was accepted";
    } catch (const registry::FolderError& e) {
        EXPECT_NE(std::string(e.what()).find("another user"), std::string::npos) << e.what();
    }
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(foreign.c_str(), 0, 0), 0);
    }
}

// Adds a finished set-up and an open connection to the application database for the tests of its
// tables.
class ApplicationSchema : public ApplicationDatabaseSetup {
protected:
    void SetUp() override {
        ApplicationDatabaseSetup::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with an
        // empty db_. TearDown still runs.
        ASSERT_TRUE(zelk::SetUpApplicationDatabase(root_));
        db_ = std::make_unique<Database>(path(zelk::kApplicationDatabaseFile));
    }
    void TearDown() override {
        // The connection must be closed before the base class deletes the files under it.
        db_.reset();
        ApplicationDatabaseSetup::TearDown();
    }
    std::unique_ptr<Database> db_;
};

TEST_F(ApplicationSchema, NamesCompareWithoutCase) {
    ASSERT_EQ(db_->run("INSERT INTO USER (USER_NAME, USER_CODE) VALUES ('Ann', x'0102')"), "");
    // "ANN" is refused as a second "Ann", so the unique rule ignores case just as the comparison
    // below does.
    EXPECT_NE(db_->run("INSERT INTO USER (USER_NAME) VALUES ('ANN')"), "");
    EXPECT_EQ(db_->column("SELECT USER_ID FROM USER WHERE USER_NAME = 'ann'"), "1");
    ASSERT_EQ(db_->run("INSERT INTO QUERY VALUES (1, 'Daily', 'SELECT 1');"
                       "INSERT INTO BATCH_JOB (USER_ID, JOB_NAME, JOB_DEF) VALUES (1, 'Nightly', 'x');"
                       "INSERT INTO TASK (USER_ID, JOB_NAME, LOG_FILE_NAME, ASK_TIME) VALUES (1, 'Nightly', 'l', "
                       "'2026-01-02 03:04:05')"),
              "");
    EXPECT_EQ(db_->column("SELECT COUNT(*) FROM QUERY WHERE USER_ID=1 AND QUERY_NAME = 'DAILY'"), "1");
    EXPECT_NE(db_->run("INSERT INTO QUERY VALUES (1, 'daily', 'SELECT 2')"), "");
    // A query name is unique per user only: user 2 may have the "daily" that user 1 could not add
    // twice.
    EXPECT_EQ(db_->run("INSERT INTO QUERY VALUES (2, 'daily', 'SELECT 2')"), "");
    EXPECT_EQ(db_->column("SELECT COUNT(*) FROM Q_ALL_JOBS WHERE USER_ID=1 AND JOB_NAME='NIGHTLY'"), "1");
    // The insert named no status, so WAITING is the column's default.
    EXPECT_EQ(db_->column("SELECT STATUS FROM TASK WHERE JOB_NAME='nightly'"), "WAITING");
    EXPECT_NE(db_->run("INSERT INTO TASK (USER_ID, JOB_NAME, LOG_FILE_NAME, ASK_TIME) VALUES (1, 'NIGHTLY', 'l', "
                       "'2026-01-02 03:04:05')"),
              "");
}

TEST_F(ApplicationSchema, ValuesOutsideTheirFormsAreRefused) {
    // Times must be written as "2026-01-02 03:04:05", without a "T". The status is checked with
    // case, unlike names, so 'waiting' fails. The rest try a missing log file name, an empty and a
    // null user, a job type of another table and a name of 51 characters.
    const std::string refused[] = {
        "INSERT INTO TASK (USER_ID, JOB_NAME, LOG_FILE_NAME, ASK_TIME) VALUES (1, 'j', 'l', '02.01.2026 03:04')",
        "INSERT INTO TASK (USER_ID, JOB_NAME, LOG_FILE_NAME, ASK_TIME) VALUES (1, 'j', 'l', '2026-01-02T03:04:05')",
        "INSERT INTO TASK (USER_ID, JOB_NAME, LOG_FILE_NAME, ASK_TIME, STATUS) VALUES (1, 'j', 'l', "
        "'2026-01-02 03:04:05', 'waiting')",
        "INSERT INTO TASK (USER_ID, JOB_NAME, ASK_TIME) VALUES (1, 'j', '2026-01-02 03:04:05')",
        "INSERT INTO COPY_DB (USER_ID, JOB_NAME, TGT_DB_ALIAS, SRC_DB_ALIAS) VALUES ('', 'j', 't', 's')",
        "INSERT INTO DATA_TRANS_JOB (USER_ID, JOB_NAME, JOB_TYPE) VALUES (NULL, 'j', 'COMPARE_DATA')",
        "INSERT INTO BATCH_JOB (USER_ID, JOB_NAME, JOB_TYPE) VALUES (1, 'j', 'VALIDATION')",
        "INSERT INTO USER (USER_NAME) VALUES ('" + std::string(51, 'u') + "')",
    };
    for (const auto& sql : refused) EXPECT_NE(db_->run(sql), "") << sql;
    EXPECT_EQ(
        db_->run("INSERT INTO COPY_DB (USER_ID, JOB_NAME, TGT_DB_ALIAS, SRC_DB_ALIAS) VALUES ('7', 'j', 't', 's')"),
        "");
    // The text '7' was stored as an integer. Joining with a null would give null, so the plain
    // "integer" also shows that DESCRIPTION defaults to an empty text.
    EXPECT_EQ(db_->column("SELECT typeof(USER_ID) || DESCRIPTION FROM COPY_DB"), "integer");
}

// Times in this form sort as text in the same order as in time, so plain comparisons find the due
// tasks.
TEST_F(ApplicationSchema, DueTasksAreFoundByTheirIsoTimes) {
    ASSERT_EQ(db_->run("INSERT INTO TASK (USER_ID, JOB_NAME, LOG_FILE_NAME, ASK_TIME, STATUS) VALUES "
                       "(1, 'due', 'l', '2026-03-01 09:00:00', 'WAITING'),"
                       "(1, 'later', 'l', '2026-03-01 09:00:01', 'WAITING'),"
                       "(1, 'old', 'l', '2025-12-31 23:59:59', 'WAITING'),"
                       "(1, 'inactive', 'l', '2020-01-01 00:00:00', 'INACTIVE'),"
                       "(2, 'other', 'l', '2020-01-01 00:00:00', 'WAITING')"),
              "");
    // "due" stands exactly on the limit and is included, "later" is one second past it. "inactive"
    // is left out by its status and "other" by its user.
    EXPECT_EQ(db_->column("SELECT JOB_NAME FROM TASK WHERE USER_ID = 1 AND STATUS = 'WAITING' AND "
                          "ASK_TIME <= '2026-03-01 09:00:00' ORDER BY ASK_TIME"),
              "old,due");
    // Finds the next time to wake up: the earliest waiting task strictly after the given time,
    // here "later".
    EXPECT_EQ(db_->column("SELECT MIN(ASK_TIME) AS TIME1 FROM TASK WHERE USER_ID=1 AND STATUS='WAITING' AND "
                          "ASK_TIME>'2026-03-01 09:00:00'"),
              "2026-03-01 09:00:01");
}

TEST_F(ApplicationSchema, DeletingAJobDeletesWhatBelongsToIt) {
    // The ids follow the order of insertion: v is 1 and w is 2, c is 1 and d is 2, and the three
    // copy tables are 1 to 3. The rules and columns refer to these numbers.
    ASSERT_EQ(
        db_->run("INSERT INTO VALIDATION_JOB (USER_ID, JOB_NAME, JOB_TYPE, TABLE_NAME, KEY_FIELDS) VALUES "
                 "(1, 'v', 'VALIDATION', 't', 'id'), (1, 'w', 'VALIDATION', 't', 'id');"
                 "INSERT INTO VALIDATION_RULE VALUES (1, 1, 'a > 0', 'bad a'), (1, 2, 'b > 0', 'bad b'),"
                 "(2, 1, 'c > 0', 'bad c');"
                 "INSERT INTO COPY_DB (USER_ID, JOB_NAME, TGT_DB_ALIAS, SRC_DB_ALIAS) VALUES (1, 'c', 't', 's'),"
                 "(1, 'd', 't', 's');"
                 "INSERT INTO COPY_TABLE (USER_ID, JOB_ID, TGT_TABLE, COPY_INDEX, COPY_DATA) VALUES "
                 "(1, 1, 'x', 1, 0), (1, 1, 'y', 0, 1), (1, 2, 'x', 1, 1);"
                 "INSERT INTO COPY_COLUMN VALUES (1, 'a', 'a', 'sx', 1), (2, 'b', 'b', 'sy', 1), (3, 'c', 'c', 's', 1);"
                 "INSERT INTO TASK (USER_ID, JOB_NAME, LOG_FILE_NAME, ASK_TIME) VALUES "
                 "(1, 'v', 'l', '2026-01-01 00:00:00'), (1, 'c', 'l', '2026-01-01 00:00:00')"),
        "");
    // Foreign keys are off on this connection, so the dependent rows cannot disappear through a
    // cascading key. The 'V' also deletes the job stored as 'v'.
    ASSERT_EQ(db_->run("DELETE FROM VALIDATION_JOB WHERE USER_ID = 1 AND JOB_NAME = 'V';"
                       "DELETE FROM COPY_DB WHERE USER_ID = 1 AND JOB_NAME = 'c'"),
              "");
    EXPECT_EQ(db_->column("SELECT RULE FROM VALIDATION_RULE"), "c > 0");
    // Tables 1 and 2 went with job c; the "x" that is left is table 3 of job d. Its column 'c' is
    // then the only one left, so the delete reaches down two levels.
    EXPECT_EQ(db_->column("SELECT TGT_TABLE FROM COPY_TABLE"), "x");
    EXPECT_EQ(db_->column("SELECT TGT_COLUMN FROM COPY_COLUMN"), "c");
    // Tasks refer to a job by name and stay when it is deleted.
    EXPECT_EQ(db_->column("SELECT JOB_NAME FROM TASK ORDER BY JOB_NAME"), "c,v");
    // A replaced copy job gets a new id, never the old one.
    ASSERT_EQ(db_->run("INSERT INTO COPY_DB (USER_ID, JOB_NAME, TGT_DB_ALIAS, SRC_DB_ALIAS) VALUES (1, 'c', 't', 's')"),
              "");
    // c had id 1 and d still has 2, so the new row gets 3.
    EXPECT_EQ(db_->column("SELECT JOB_ID FROM COPY_DB WHERE JOB_NAME = 'c'"), "3");
    // Job 2 already copies to "x", and "X" counts as the same table.
    EXPECT_NE(
        db_->run("INSERT INTO COPY_TABLE (USER_ID, JOB_ID, TGT_TABLE, COPY_INDEX, COPY_DATA) VALUES (1, 2, 'X', 0, 0)"),
        "");
}

TEST_F(ApplicationSchema, JobListNamesTheTableOfEveryJob) {
    ASSERT_EQ(db_->run("INSERT INTO DATA_TRANS_JOB (USER_ID, JOB_NAME, JOB_TYPE) VALUES (1, 'd', 'TRANSFER_DATA');"
                       "INSERT INTO VALIDATION_JOB (USER_ID, JOB_NAME, JOB_TYPE, KEY_FIELDS) VALUES (1, 'v', "
                       "'VALIDATION_UDF', 'id');"
                       "INSERT INTO BATCH_JOB (USER_ID, JOB_NAME, JOB_DEF) VALUES (1, 'b', 'RUN x');"
                       "INSERT INTO COPY_DB (USER_ID, JOB_NAME, TGT_DB_ALIAS, SRC_DB_ALIAS) VALUES (1, 'c', 't', 's');"
                       "INSERT INTO BATCH_JOB (USER_ID, JOB_NAME, JOB_DEF) VALUES (2, 'b2', 'RUN y')"),
              "");
    // TBL names the table in which a job is stored. Neither b nor c was given a type, so theirs
    // come from the schema. The job of user 2 must not appear.
    EXPECT_EQ(db_->column("SELECT JOB_NAME || ':' || JOB_TYPE || ':' || TBL FROM Q_ALL_JOBS WHERE USER_ID = 1 "
                          "ORDER BY JOB_NAME"),
              "b:JOB_BATCH:BATCH_JOB,c:COPY_DB:COPY_DB,d:TRANSFER_DATA:DATA_TRANS_JOB,v:VALIDATION_UDF:VALIDATION_JOB");
    // An underscore in LIKE matches any character; with the escape it must be a real one, so the
    // type has to end in "_DATA".
    EXPECT_EQ(db_->column("SELECT JOB_NAME FROM Q_ALL_JOBS WHERE USER_ID = 1 AND JOB_TYPE LIKE '%\\_DATA' ESCAPE '\\'"),
              "d");
}

// The SQLite ODBC driver, which the engine's native link uses for the application database,
// does not switch foreign keys on: deleting a job still removes its rules there.
struct OdbcHandle {
    SQLSMALLINT type;
    // A null handle means that nothing was allocated, and the destructor then leaves it alone.
    SQLHANDLE handle = SQL_NULL_HANDLE;
    ~OdbcHandle() {
        if (handle) SQLFreeHandle(type, handle);
    }
};

std::string odbcDiagnostic(SQLSMALLINT type, SQLHANDLE handle) {
    // An SQLSTATE has five characters, the sixth place is for the closing zero.
    SQLCHAR state[6], text[512];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // Reads the first record only, and answers "?" if there is none.
    if (!SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length))) return "?";
    return reinterpret_cast<char*>(text);
}

TEST_F(ApplicationSchema, DeletingAJobThroughTheSqliteOdbcDriver) {
    ASSERT_EQ(
        db_->run(
            "INSERT INTO VALIDATION_JOB (USER_ID, JOB_NAME, JOB_TYPE, KEY_FIELDS) VALUES (1, 'v', 'VALIDATION', 'id');"
            "INSERT INTO VALIDATION_RULE VALUES (1, 1, 'a > 0', 'bad a')"),
        "");
    // Destruction runs in reverse order, so the statement goes before the connection and the
    // connection before the environment, as ODBC requires.
    OdbcHandle env{SQL_HANDLE_ENV}, dbc{SQL_HANDLE_DBC}, stmt{SQL_HANDLE_STMT};
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env.handle)));
    // The version must be set before a connection handle can be allocated from the environment.
    SQLSetEnvAttr(env.handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env.handle, &dbc.handle)));
    // SQLDriverConnect takes a pointer to non-const characters, so the string is kept in a
    // variable; data() ends with a zero, which SQL_NTS relies on.
    std::string connect = "DRIVER=SQLite3;Database=" + path(zelk::kApplicationDatabaseFile);
    SQLRETURN rc = SQLDriverConnect(dbc.handle, nullptr, reinterpret_cast<SQLCHAR*>(connect.data()), SQL_NTS, nullptr,
                                    0, nullptr, SQL_DRIVER_NOPROMPT);
    ASSERT_TRUE(SQL_SUCCEEDED(rc)) << odbcDiagnostic(SQL_HANDLE_DBC, dbc.handle);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc.handle, &stmt.handle)));
    SQLCHAR* sql = reinterpret_cast<SQLCHAR*>(const_cast<char*>("DELETE FROM VALIDATION_JOB WHERE JOB_NAME = 'V'"));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(stmt.handle, sql, SQL_NTS)))
        << odbcDiagnostic(SQL_HANDLE_STMT, stmt.handle);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt.handle);
    // The statement is freed by hand before disconnecting; clearing the handle keeps the
    // destructor from freeing it a second time.
    stmt.handle = SQL_NULL_HANDLE;
    SQLDisconnect(dbc.handle);
    // db_ is a separate connection, so it sees the delete only because ODBC commits each statement
    // by default.
    EXPECT_EQ(db_->column("SELECT COUNT(*) FROM VALIDATION_RULE"), "0");
}

}  // namespace
