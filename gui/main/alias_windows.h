#pragma once
// The open database windows of the main window, one per alias that has one, keyed by the
// alias's name (looked up without regard to case) and kept with the caption under which the
// Windows menus list them. A window that was deleted behind the list's back is no longer found.

#include "main/database_window.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

namespace zelk {
class IDbAlias;
}

namespace tarnwick {

// A folder of text, dBase or Paradox files, a workbook or an HTML file: an alias that is only
// listed, never connected, and has no window. Every other alias is a database alias.
bool IsFileAlias(const zelk::IDbAlias& alias);

class AliasWindowList {
public:
    struct Entry {
        std::string aliasName;
        std::string caption;
        DatabaseWindow* window = nullptr;
        QPointer<QWidget> form;  // the window's form, so that a deleted window is noticed
    };

    // Raises error 457 when the alias already has a window.
    void Add(const std::string& aliasName, DatabaseWindow& window, const std::string& caption);
    // The entry, taken out of the list; none when the alias has no window.
    std::optional<Entry> Take(const std::string& aliasName);
    DatabaseWindow* Find(const std::string& aliasName) const;
    std::size_t Count() const;
    // The aliases with a window, in the order their windows were opened.
    std::vector<std::string> AliasNames() const;

private:
    std::vector<Entry>::const_iterator find(const std::string& aliasName) const;

    std::vector<Entry> entries_;
};

}  // namespace tarnwick
