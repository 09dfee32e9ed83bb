#pragma once
// A second session to a PostgreSQL destination, through PostgreSQL's client library, that
// writes rows by COPY ... FROM STDIN: the server parses one statement for thousands of rows
// instead of one per row. It logs on to the server, database and user of the ODBC
// connection (the data source's settings, the password as OpenDatabase was given it) and is
// used only when it finds the very table the ODBC session writes into.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vumo {

class DbConnection;
struct PlainInsert;

// How a COPY or a transaction ended: written (a COPY's rows into the open transaction, a
// transaction's committed), or refused with the server's SQLSTATE and message. A session lost
// after a transaction's COMMIT was sent, before the server answered, leaves it unknown whether
// the server committed the rows.
struct CopyOutcome {
    bool written = false;
    std::string state;
    std::string message;
    bool unknown = false;
    int64_t rows = 0;  // the rows a statement run on the session touched
};

class CopySession {
public:
    // A session that writes into the insert's table and columns; none when the client
    // library is missing, the session cannot log on, or it would not write where the ODBC
    // session writes (another server or table, a temporary table of the ODBC session, a view,
    // a table with rules). Sessions settings that change how values are read (DateStyle,
    // IntervalStyle, TimeZone) are taken over from the ODBC session.
    static std::unique_ptr<CopySession> open(DbConnection& destination, const PlainInsert& insert);
    // A session beside the destination's, logged on and checked as open() does for the table that
    // the ODBC session finds by that name, whose COPY writes into copyTable, a table of the
    // session's own that its statements make (run()); columnTypes() are those of the found
    // table's columns listed. None where open() would give none.
    static std::unique_ptr<CopySession> openBeside(DbConnection& destination, const std::string& table,
                                                   const std::string& columns, const std::string& copyTable);
    CopySession(const CopySession&) = delete;
    CopySession& operator=(const CopySession&) = delete;

    // The found table's name as the session reaches it, schema-qualified (openBeside()).
    const std::string& table() const { return table_; }
    // For a session of openBeside() kept from an earlier transfer, with nothing queued and every
    // outcome awaited: whether it is still idle and serves the destination as openBeside() would
    // make it serve the table and columns now (the same table, its columns of the same types),
    // the ODBC session's settings taken over again.
    bool servesAgain(DbConnection& destination, const std::string& table, const std::string& columns);
    // The type numbers (OIDs) of the COPY's columns, in its column order.
    const std::vector<uint32_t>& columnTypes() const { return columnTypes_; }

    enum class Format { Text, Binary };
    // Adds rows (lines of text, or tuples of the binary form without its header and trailer)
    // to the COPY being sent, opening one when none is, in the open transaction or a new one.
    // A thread of the session's own sends them while the caller reads and encodes the next;
    // the caller waits only while the rows not yet sent fill the queue (kQueuedBytes, or one
    // block larger than that).
    void put(std::string rows, Format format = Format::Text);
    // An empty string to encode the next rows into, with the room of a block already sent
    // where there is one: encoding row after row into a fresh string grows it again and again
    // over memory the process has not touched yet.
    std::string emptyBlock();
    // Ends the COPY being sent: the server writes its rows into the open transaction or
    // refuses them all (the transaction then fails whole). The outcome comes when the server
    // has answered.
    std::future<CopyOutcome> end();
    // Runs a statement after what is queued before it (ending the COPY being sent), in the open
    // transaction or a new one, which a refusal fails whole as a COPY's does; the outcome tells
    // the rows it touched.
    std::future<CopyOutcome> run(std::string statement);
    // Ends the transaction of the COPYs ended since the last commit: the server commits it, or
    // it is rolled back when one of them was refused, whose refusal is then the outcome.
    std::future<CopyOutcome> commit();
    // Rolls back the transaction of the COPYs ended since the last commit: the server keeps none
    // of their rows, and the session goes on with the next rows in a new transaction.
    std::future<CopyOutcome> rollback();
    // Gives up the COPYs not committed yet and takes no more rows: those queued are dropped, the
    // server rolls back what it took of them. Commits already asked go on to their outcome.
    void abandon();

    struct Link;
    // A session on a logged-on link: open() gives one that writes where the ODBC session does.
    CopySession(std::unique_ptr<Link> link, std::string copyStatement, std::vector<uint32_t> columnTypes = {},
                std::string table = {});
    ~CopySession();

private:
    // What the sender thread is handed: rows of the COPY being sent, its end, or the end of the
    // transaction (committed or rolled back).
    struct Block {
        enum class Kind { Rows, EndCopy, Run, Commit, Rollback } kind = Kind::Rows;
        std::string rows;  // a statement's text, to run
        Format format = Format::Text;
        std::promise<CopyOutcome> outcome;  // of an end
    };
    struct Sending;
    // The sender thread: takes the queued blocks in order until the session closes.
    void sendBlocks();
    void sendBlock(Block& block, Sending& sending);
    CopyOutcome endCopy(Sending& sending, const char* failure);
    CopyOutcome runStatement(Sending& sending, const std::string& statement);
    // Commits the open transaction, or rolls it back after a refusal (or when rollback).
    CopyOutcome endTransaction(bool rollback = false);
    std::future<CopyOutcome> queueEnd(Block::Kind kind, std::string statement = {});

    std::unique_ptr<Link> link_;
    std::string copyStatement_;  // without its options: the text form
    std::string table_;
    std::vector<uint32_t> columnTypes_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Block> queue_;
    size_t queuedBytes_ = 0;
    std::vector<std::string> spareBlocks_;  // sent blocks' strings, emptied, for emptyBlock()
    bool closing_ = false;
    // The sender's own: the first refusal in the open transaction.
    std::optional<CopyOutcome> refusal_;
    // Declared last: started when everything it uses is made, joined before any of it goes.
    std::thread sender_;
};

}  // namespace vumo
