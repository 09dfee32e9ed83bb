/*
 * Reads what a database window can list and define. ReadSpecInfoGroups turns catalogue rows into
 * groups that carry their own queries, and SpecInfoGroups owns them. Load fills a group's lists
 * from its list query, and List and LoadList hand out what Load has stored, so Load has to come
 * first. The definition query works without the lists: it takes the names given, and its result
 * comes back as a recordset or as one text.
 */
#include "dbwindow/db_specific_info.h"

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "automation/vb_text.h"
#include "common/helpers/list_controls.h"
#include "zelk/text_values.h"

#include <QComboBox>

#include <algorithm>

namespace tarnwick {

// Raised both by addSubItem, for an object that comes back after another, and by
// SpecInfoGroups::add, for a repeated TypeName.
constexpr std::int32_t kDuplicateKeyError = 457;

namespace {

// The literal is above the int32 range, so the cast stores it as the negative number with the same
// 32 bits.
constexpr std::int32_t kClosedRecordsetError = static_cast<std::int32_t>(0x80040101);

std::string trimmedText(const automation::Variant& value) { return automation::Trim(value.textOrEmpty()); }

std::shared_ptr<ado::Command> definitionCommand(const std::shared_ptr<ado::Connection>& con, const std::string& query,
                                                const std::vector<std::string>& names) {
    auto command = ado::Command::create();
    command->setActiveConnection(con);
    command->setCommandText(query);
    // One input parameter is appended per name, in the order given, since the "?" markers are
    // filled by position. std::max declares a size of 1 for an empty name, whose own size would be
    // 0.
    for (const std::string& name : names)
        command->parameters().append(command->createParameter(
            {}, ado::adVarWChar, ado::adParamInput, static_cast<std::int32_t>(std::max<std::size_t>(name.size(), 1)),
            automation::Variant(name)));
    return command;
}

}  // namespace

void DbSpecInfo::Load(ado::Connection& con) {
    if (loaded_) return;
    loaded_ = true;
    auto rows = con.execute(SQLGetAll);
    if (!isOpen(rows)) throw ObjectListError("Cannot load " + TypeName + " list.");
    // The shape of the result decides whether sub-objects are kept; with a single column
    // subItemList stays empty, and List finds nothing for a named root.
    const bool twoColumns = rows->fields().count() > 1;
    std::string previous;
    for (; !rows->eof(); rows->moveNext()) {
        const std::string key = trimmedText(rows->fields()[0].value());
        if (twoColumns)
            addSubItem(key, trimmedText(rows->fields()[1].value()), previous);
        else
            itemList.push_back(key);
    }
    rows->close();
}

void DbSpecInfo::addSubItem(const std::string& key, const std::string& value, std::string& previous) {
    // Rows of one object must follow each other: (A,1), (A,2), (B,3) gives A two entries and B
    // one, and a further (A,4) raises, because A is known but no longer the previous key. The
    // empty() test covers a first key of "", which equals the initial previous and would otherwise
    // reach back() on an empty vector.
    if (subItemList.empty() || key != previous) {
        const bool known =
            std::any_of(subItemList.begin(), subItemList.end(), [&](const auto& entry) { return entry.first == key; });
        if (known)
            throw automation::EngineError(kDuplicateKeyError, "DbSpecInfo",
                                          "This key is already associated with an element of this collection");
        itemList.push_back(key);
        subItemList.emplace_back(key, std::vector<std::string>{});
        previous = key;
    }
    subItemList.back().second.push_back(value);
}

std::vector<std::string> DbSpecInfo::List(const std::string& root) const {
    if (root.empty()) return itemList;
    for (const auto& [key, items] : subItemList)
        if (key == root) return items;
    return {};
}

void DbSpecInfo::LoadList(QComboBox& list, const std::string& root) const {
    list.clear();
    AppendListTexts(list, EntryTexts(List(root)));
}

std::shared_ptr<ado::Recordset> DbSpecInfo::GetObjectDefAsRst(const std::shared_ptr<ado::Connection>& con,
                                                              const std::vector<std::string>& names) const {
    auto recordset = ado::Recordset::create();
    // These settings govern how the recordset is opened, so they come before openInto.
    recordset->setCursorLocation(ado::adUseClient);
    recordset->setCursorType(ado::adOpenStatic);
    recordset->setLockType(ado::adLockReadOnly);
    definitionCommand(con, SQLGetOne, names)->openInto(recordset);
    return isOpen(recordset) ? recordset : nullptr;
}

std::string DbSpecInfo::GetObjectDefAsTxt(const std::shared_ptr<ado::Connection>& con,
                                          const std::vector<std::string>& names) const {
    auto rows = definitionCommand(con, SQLGetOne, names)->execute();
    if (!isOpen(rows))
        throw automation::EngineError(kClosedRecordsetError, "ZELK", "Cannot find definition for this object");
    std::string text;
    try {
        for (; !rows->eof(); rows->moveNext()) {
            // The rows "a", "b\n" and "c" give "a\r\nb\nc": a break goes in only where the text so
            // far does not end in LF, and none is put before the first text.
            if (!text.empty() && !text.ends_with('\n')) text += "\r\n";
            text += rows->fields()[0].value().textOrEmpty();
        }
    } catch (...) {  // any failure is raised again after this
        rows->close();
        throw;
    }
    rows->close();
    return text;
}

}  // namespace tarnwick

namespace tarnwick {
namespace {

constexpr std::int32_t kInvalidUseOfNull = 94;

std::string catalogueText(ado::Recordset& catalogue, const char* column) {
    const automation::Variant value = catalogue.fields()[column].value();
    if (value.isNull()) throw automation::EngineError(kInvalidUseOfNull, "DbSpecInfo", "Invalid use of Null");
    return value.toString();
}

}  // namespace

DbSpecInfo& SpecInfoGroups::add(std::unique_ptr<DbSpecInfo> group) {
    // Checked before the group is moved into the list, so a rejected group leaves the list as it
    // was and is destroyed with the parameter.
    if (find(group->TypeName))
        throw automation::EngineError(kDuplicateKeyError, "DbSpecInfo",
                                      "This key is already associated with an element of this collection");
    groups_.push_back(std::move(group));
    return *groups_.back();
}

// The group stays owned by groups_. The vector holds pointers, so adding more groups does not move
// this one, and a pointer from here or a reference from add() stays good as long as the list
// lives.
DbSpecInfo* SpecInfoGroups::find(const std::string& typeName) const {
    for (const auto& group : groups_)
        if (group->TypeName == typeName) return group.get();
    return nullptr;
}

void ReadSpecInfoGroups(ado::Recordset& catalogue, const std::string& word, SpecInfoGroups& groups,
                        const std::function<void(const DbSpecInfo&)>& onEach) {
    catalogue.setFilter("DBMS=" + zelk::TextLiteral(word));
    if (catalogue.recordCount() == 0) return;
    for (catalogue.moveFirst(); !catalogue.eof(); catalogue.moveNext()) {
        // All five fields are read before the group is added, so a Null in a row leaves no
        // half-filled group behind and onEach sees a complete one.
        auto group = std::make_unique<DbSpecInfo>();
        group->TypeName = catalogueText(catalogue, "OBJECT_NAME");
        group->ParamName = catalogueText(catalogue, "PARAM_NAME");
        group->SQLGetAll = catalogueText(catalogue, "SELECT_ALL_SQL");
        group->SQLGetOne = catalogueText(catalogue, "SELECT_ONE_SQL");
        group->ShowType = catalogueText(catalogue, "RESULT_TYPE");
        onEach(groups.add(std::move(group)));
    }
}

}  // namespace tarnwick
