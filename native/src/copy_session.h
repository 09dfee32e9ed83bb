#pragma once
// A second session to a PostgreSQL destination, through PostgreSQL's client library, that
// writes rows by COPY ... FROM STDIN: the server parses one statement for thousands of rows
// instead of one per row. It logs on to the server, database and user of the ODBC
// connection (the data source's settings, the password as OpenDatabase was given it) and is
// used only when it finds the very table the ODBC session writes into.

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vumo {

class DbConnection;
struct PlainInsert;

// How a COPY ended: written (and committed, each COPY being a transaction of its own), or
// refused with the server's SQLSTATE and message.
struct CopyOutcome {
    bool written = false;
    std::string state;
    std::string message;
};

class CopySession {
public:
    // A session that writes into the insert's table and columns; none when the client
    // library is missing, the session cannot log on, or it would not write where the ODBC
    // session writes (another server or table, a temporary table of the ODBC session, a view,
    // a table with rules). Sessions settings that change how values are read (DateStyle,
    // IntervalStyle, TimeZone) are taken over from the ODBC session.
    static std::unique_ptr<CopySession> open(DbConnection& destination, const PlainInsert& insert);
    CopySession(const CopySession&) = delete;
    CopySession& operator=(const CopySession&) = delete;

    // The type numbers (OIDs) of the COPY's columns, in its column order.
    const std::vector<uint32_t>& columnTypes() const { return columnTypes_; }

    enum class Format { Text, Binary };
    // Sends the rows (lines of text, or tuples of the binary form without its header and
    // trailer) as one COPY on a thread of its own, so that the caller reads on while the server
    // takes them in (a blocking send waits for the server to read nearly all).
    void send(std::string rows, Format format = Format::Text);
    // Waits for the COPY sent last.
    CopyOutcome outcome();

    struct Link;
    // A session on a logged-on link: open() gives one that writes where the ODBC session does.
    CopySession(std::unique_ptr<Link> link, std::string copyStatement, std::vector<uint32_t> columnTypes = {});
    ~CopySession();

private:
    CopyOutcome copy(const std::string& rows, Format format);

    std::unique_ptr<Link> link_;
    std::string copyStatement_;  // without its options: the text form
    std::vector<uint32_t> columnTypes_;
    // Declared after the link: it is waited for before the link is closed.
    std::future<CopyOutcome> inFlight_;
};

}  // namespace vumo
