#pragma once
// The column map a mapping tab stages before Apply: one row per target column, in the target
// table's column order, each keyed by its target name in lower case, so that two names that
// differ only in letter case cannot both be staged.

#include <stdexcept>
#include <string>
#include <vector>

namespace tarnwick {

struct StagedColumn {
    std::string name;     // the target column
    std::string scolumn;  // the source column
    std::string stable;   // the source table
};

// A target name that cannot be a key: empty after trimming, or holding a control character.
class InvalidColumnName : public std::invalid_argument {
public:
    InvalidColumnName() : std::invalid_argument("Invalid name") {}
};

class StagedColumns {
public:
    static std::string keyOf(const std::string& name);
    static bool validName(const std::string& name);

    const std::vector<StagedColumn>& rows() const { return rows_; }
    void clear() { rows_.clear(); }
    // The position of the row keyed by the name's lower case; -1 when there is none.
    int find(const std::string& name) const;
    bool has(const std::string& name) const { return find(name) >= 0; }

    // Raises InvalidColumnName for a name that cannot be a key, and std::invalid_argument for
    // a key that a row holds already (the rows stay as they were).
    void append(StagedColumn row);
    void insertAt(int position, StagedColumn row);
    void removeAt(int position);
    StagedColumn& at(int position) { return rows_.at(static_cast<std::size_t>(position)); }

private:
    void check(const std::string& name) const;

    std::vector<StagedColumn> rows_;
};

}  // namespace tarnwick
