#pragma once
// The chosen-data transfer's source read for a whole set of control rows at once. A read
// statement "SELECT names FROM tables WHERE condition", whose markers all stand in the
// condition, becomes for n control rows
//   SELECT names, CASE WHEN (condition 0) THEN 0 ... WHEN (condition n-1) THEN n-1 END
//   FROM tables WHERE (condition 0) OR ... OR (condition n-1) ORDER BY <that number>
// ("column IN (?, ...)" for a condition "column = ?")
// where condition k is the condition with control row k's values bound to its markers (never
// written into the text). Each row comes with the first control row whose condition it meets,
// rows in control order; a control row that gets no row is read again alone, so that what
// each control row finds is what the statement finds for it by itself.
//
// From SQLite, where those CASEs cost a comparison per row and control row, a statement over
// one table with a condition "column = ?" on an indexed column and integer control values reads
// the same rows by a join with the control rows' values:
//   SELECT names, tarnwick_keys.column2 AS tarnwick_key_row FROM table,
//     (VALUES (?, 0), ..., (?, n-1)) AS tarnwick_keys WHERE column = tarnwick_keys.column1
//   ORDER BY tarnwick_key_row
// There a row comes once for every control row naming its key: the reader passes over the
// rows of a control row that repeats an earlier one's value, which is read alone as above.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vumo {

class DbConnection;
class QueryObject;

// The pieces of a read statement that can be read for a set of control rows.
class KeySetStatement {
public:
    // None when the statement is not of that form: a select list of other than names (an
    // expression or an aggregate could find rows where the statement alone finds none), a
    // marker outside the condition, a clause after it (ORDER BY, GROUP BY, LIMIT, UNION, ...),
    // ODBC escapes, or no marker.
    static std::optional<KeySetStatement> parse(std::string_view statement);

    size_t markers() const { return markers_; }
    // True when a set is read by "column IN (...)" rather than by a chain of conditions.
    bool readsByList() const { return !column_.empty(); }
    // The statement for keys control rows; its result has one column more, the control row.
    std::string forKeys(int32_t keys) const;
    // True when a set can be read by a join with the control rows' values: a condition
    // "column = ?", a select list without "*", one table without joins.
    bool joinsValues() const { return readsByList() && !selectsStar_ && singleTable_; }
    // The join statement for keys control rows, each control row's value written as value
    // (a marker, or a constant for a look at the plan).
    std::string forKeysByJoin(int32_t keys, std::string_view value = "?") const;
    // The most control rows one statement takes (markers and text stay bounded).
    int32_t keysPerStatement() const;

private:
    std::string selectList_;  // "SELECT ... names"
    std::string fromWhere_;   // "FROM ... WHERE"
    std::string condition_;
    std::string column_;  // of a condition "column = ?": the set's condition is "column IN (...)"
    size_t markers_ = 0;
    bool selectsStar_ = false;
    bool singleTable_ = false;
};

// Runs the set statements on the source: one prepared statement for the full sets, one for
// the last, each bound once by bindKeys(statement, keys, copies), which binds the values of
// control rows 0 to keys - 1, copies times over, to markers in that order.
class KeySetRead {
public:
    using KeyBinder = std::function<void(QueryObject& statement, int32_t keys, int32_t copies)>;

    // joinValues: the sets may be read by a join with the control rows' values, which is done
    // where SQLite looks them up by an index of the table.
    KeySetRead(KeySetStatement statement, DbConnection& source, DbConnection& destination, KeyBinder bindKeys,
               bool joinValues = false);
    ~KeySetRead();

    // True when the sets are read by the join: rows of a control row that repeats an earlier
    // one's value are then to be passed over.
    bool joinsValues() const { return joinValues_; }

    int32_t keysPerStatement() const { return statement_.keysPerStatement(); }
    // Executes the statement for keys control rows; none when the source refuses it (its
    // message is not kept: the rows are then read one by one).
    QueryObject* execute(int32_t keys);
    // The control row of the row fetched last (after its other columns were read).
    static int32_t keyOfCurrentRow(QueryObject& statement, size_t columns);

private:
    struct Prepared {
        int32_t keys = 0;
        std::unique_ptr<QueryObject> statement;
    };
    Prepared& preparedFor(int32_t keys);
    // Whether SQLite reads the join by an index of its own (none it would make for the
    // statement, which would also hand out a key's rows in another order).
    bool joinUsesTableIndex(int32_t keys);

    KeySetStatement statement_;
    DbConnection& source_;
    DbConnection& destination_;
    KeyBinder bindKeys_;
    bool joinValues_;
    Prepared full_;
    Prepared last_;
};

}  // namespace vumo
