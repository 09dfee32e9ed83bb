/*
 * Tells file aliases from those with a database, and keeps the list of open alias windows. Lookup,
 * adding and taking out share one search that ignores case and skips entries whose form is gone. A
 * closed window thus counts as absent at once, though its entry stays until the next Add.
 */
#include "main/alias_windows.h"

#include "automation/engine_error.h"
#include "automation/runtime_errors.h"
#include "automation/vb_text.h"
#include "zelk/db_alias.h"
#include "zelk/file_checks.h"

#include <algorithm>

namespace tarnwick {

bool IsFileAlias(const zelk::IDbAlias& alias) {
    return alias.DSN().empty() && !zelk::IsDesktopDatabaseFile(alias.database());
}

std::vector<AliasWindowList::Entry>::const_iterator AliasWindowList::find(const std::string& aliasName) const {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.form && automation::equalsNoCase(entry.aliasName, aliasName);
    });
}

void AliasWindowList::Add(const std::string& aliasName, DatabaseWindow& window, const std::string& caption) {
    // Checked before anything changes; a dead entry of the same name does not count as a duplicate
    // and is dropped by the next step.
    if (find(aliasName) != entries_.end()) automation::raiseRuntimeError(automation::vb_error::kDuplicateKey);
    std::erase_if(entries_, [](const Entry& entry) { return !entry.form; });
    entries_.push_back(Entry{aliasName, caption, &window, &window.form()});
}

std::optional<AliasWindowList::Entry> AliasWindowList::Take(const std::string& aliasName) {
    const auto found = find(aliasName);
    if (found == entries_.end()) return std::nullopt;
    // Copied first, because erase invalidates the iterator.
    Entry entry = *found;
    entries_.erase(found);
    return entry;
}

DatabaseWindow* AliasWindowList::Find(const std::string& aliasName) const {
    const auto found = find(aliasName);
    return found == entries_.end() ? nullptr : found->window;
}

std::size_t AliasWindowList::Count() const {
    // Dead entries may still be in the vector, so its size would be too high.
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                  [](const Entry& entry) { return static_cast<bool>(entry.form); }));
}

std::vector<std::string> AliasWindowList::AliasNames() const {
    std::vector<std::string> names;
    for (const Entry& entry : entries_)
        if (entry.form) names.push_back(entry.aliasName);
    return names;
}

}  // namespace tarnwick
