#pragma once
// The "Windows" menus of the frame's child windows (the main window and the database windows):
// each such window carries a menu whose action array "WindowArray" lists every registered
// window, item 0 ("MainWindow", present in the window's design) standing for the main window.
// WinMenu registers each window under its caption, gives every other window an item for a new
// one and the new one items for all the others, takes a closing window's items out, and brings
// the window of a clicked item to the front. An item's index is the menu index of the window it
// stands for, the same in every menu; menu indexes are never reused during a run.
//
// Registering a window routes the clicks of its "Windows" menu to OnClick.
//
// Captions and names compare exactly; the look-up of a registered name ignores case.

#include "automation/collection.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

inline constexpr const char* kWindowArray = "WindowArray";
inline constexpr const char* kMainWindowCaption = "MainWindow";

class WinMenu : public QObject {
public:
    // The main window first, under "MainWindow"; then each database window under its caption.
    // A name already registered raises error 457 before any menu changes. The table grows as
    // windows come; after 32768 registrations in one run the menu indexes are used up (error 6).
    void AddWindow(QWidget& newfrm, const std::string& menuName);
    // Takes the window's items out of the other windows' menus, unloads it and drops its
    // registration; nothing for a name that is not registered.
    void DelWindow(const std::string& menuName);
    // The click on item index of curForm's "Windows" menu: nothing for the window's own item or
    // an item that names no registered window; otherwise the window named by the item is shown
    // when hidden, and brought to the front.
    void OnClick(QWidget& curForm, std::int16_t index);

    // What is registered: the number of windows, and a window's entry (from 0; a freed entry is
    // taken again by the next window) and menu index.
    std::size_t WindowCount() const;
    std::optional<std::size_t> EntryOf(const std::string& menuName) const;
    std::optional<std::int16_t> MenuIndexOf(const std::string& menuName) const;

private:
    struct Entry {
        std::string name;  // "" marks a free entry
        std::int16_t menuIndex = -1;
        QPointer<QWidget> window;
    };

    std::size_t addEntry(const std::string& name, std::int16_t menuIndex, QWidget& window);
    void removeEntry(std::size_t entry);
    void routeClicks(QWidget& window);

    std::vector<Entry> entries_;
    automation::Collection entryByName_;  // name -> entry number (0-based)
    std::int32_t lastMenuIndex_ = -1;
};

}  // namespace tarnwick
