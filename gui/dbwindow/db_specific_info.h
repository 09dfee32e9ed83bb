#pragma once
// One object group of a database window: a row of the schema catalogue for the window's DBMS
// (constraints, triggers, packages and the like), with the query that lists the group's objects
// and the query that returns one object's definition. The list is read once per window; the
// definition query binds the chosen names to its "?" markers in order.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class QComboBox;

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

namespace tarnwick {

// The list query gave no recordset.
class ObjectListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DbSpecInfo {
public:
    std::string TypeName;   // display name, caption of its DB Info entry and its key
    std::string ParamName;  // the chooser's prompt(s), separated by a comma
    std::string SQLGetAll;  // lists the objects: one column, or object and sub-object
    std::string SQLGetOne;  // the definition of one object, "?" for each chosen name
    std::string ShowType;   // "RECORDSET", or another word for a text definition

    std::vector<std::string> itemList;
    std::vector<std::pair<std::string, std::vector<std::string>>> subItemList;

    // Runs the list query once (the mark is set before it runs, so a failed list stays
    // empty). No recordset raises ObjectListError "Cannot load <TypeName> list."; a two-column
    // list whose object comes back after another raises the repeated key.
    void Load(ado::Connection& con);
    bool isLoaded() const { return loaded_; }

    // The object names (root empty) or the sub-objects of that object; none for an unknown one.
    std::vector<std::string> List(const std::string& root) const;
    void LoadList(QComboBox& list, const std::string& root) const;

    // The definition query with the names bound as text, read into a client-side static
    // read-only recordset; none when the statement returns no rows.
    std::shared_ptr<ado::Recordset> GetObjectDefAsRst(const std::shared_ptr<ado::Connection>& con,
                                                      const std::vector<std::string>& names) const;
    // The first field of every row, joined by CR LF where a row does not end in LF already.
    // A statement without rows raises "Cannot find definition for this object".
    std::string GetObjectDefAsTxt(const std::shared_ptr<ado::Connection>& con,
                                  const std::vector<std::string>& names) const;

private:
    void addSubItem(const std::string& key, const std::string& value, std::string& previous);

    bool loaded_ = false;
};

}  // namespace tarnwick

namespace ado {
class Recordset;
}

namespace tarnwick {

// The object groups of a window, keyed by TypeName, in catalogue order.
class SpecInfoGroups {
public:
    // Adds the group; a TypeName already present raises the repeated key.
    DbSpecInfo& add(std::unique_ptr<DbSpecInfo> group);
    DbSpecInfo* find(const std::string& typeName) const;
    bool empty() const { return groups_.empty(); }
    std::size_t size() const { return groups_.size(); }

private:
    std::vector<std::unique_ptr<DbSpecInfo>> groups_;
};

// The groups of the catalogue rows of that DBMS word, in row order; onEach runs after each
// group is added. The catalogue keeps the filter on the word. A Null field or a repeated
// OBJECT_NAME raises; the groups added before stay.
void ReadSpecInfoGroups(ado::Recordset& catalogue, const std::string& word, SpecInfoGroups& groups,
                        const std::function<void(const DbSpecInfo&)>& onEach);

}  // namespace tarnwick
