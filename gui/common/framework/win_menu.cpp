/*
 * Keeps a table of registered windows and mirrors it in the WindowArray items of each window's
 * menu. AddWindow and DelWindow change the table and the menus together, while a click travels
 * from the menu's triggered signal through OnClick to bringToFront. Two numbers must not be
 * confused: the menu index, which names an item in the menus, and the entry number, which is a
 * place in entries_ and is what entryByName_ stores. Windows are held by QPointer, so one
 * destroyed elsewhere reads as null and is skipped.
 */
#include "common/framework/win_menu.h"

#include "common/framework/form_conventions.h"

#include "automation/engine_error.h"
#include "automation/runtime_errors.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <limits>

namespace tarnwick {
namespace {

int arrayIndexOf(const QAction& item) { return controlArrayIndex(item.objectName(), kWindowArray); }

// The menu that holds the window's WindowArray(0).
QMenu* windowsMenuOf(const QWidget& window) {
    // The menu is recognised by holding item 0, so a window without that item yields null, and the
    // callers then leave it alone.
    for (const QAction* item : window.findChildren<QAction*>(controlArrayName(kWindowArray, 0)))
        for (QObject* holder : item->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(holder)) return menu;
    return nullptr;
}

QAction* menuItem(const QMenu& menu, int index) {
    for (QAction* item : menu.actions())
        if (arrayIndexOf(*item) == index) return item;
    return nullptr;
}

// Loads element index of the window's WindowArray, placed among the elements by index.
QAction* loadMenuItem(QWidget& window, int index, const std::string& caption) {
    QMenu* menu = windowsMenuOf(window);
    // An element already there is left as it is, so loading the same index twice adds nothing.
    if (!menu || menuItem(*menu, index)) return nullptr;
    QAction* before = nullptr;
    const QList<QAction*> items = menu->actions();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const int element = arrayIndexOf(*items[i]);
        if (element > index) {
            before = items[i];
            break;
        }
        // Remembers the place right after the last lower element, so that new items stay inside
        // the array's block even when other items follow. With elements 0, 1 and 3, index 2 goes
        // before 3, and index 4 before whatever follows 3. Null appends at the end.
        if (element >= 0) before = i + 1 < items.size() ? items[i + 1] : nullptr;
    }
    auto* item = new QAction(QString::fromStdString(caption), menu);
    item->setObjectName(controlArrayName(kWindowArray, index));
    menu->insertAction(before, item);
    return item;
}

void unloadMenuItem(QWidget& window, int index) {
    QMenu* menu = windowsMenuOf(window);
    QAction* item = menu ? menuItem(*menu, index) : nullptr;
    if (!item) return;
    menu->removeAction(item);
    // The action lives on until the event loop deletes it; without its name, a search by object
    // name no longer finds it.
    item->setObjectName(QString());
    item->deleteLater();
}

void bringToFront(QWidget& window) {
    auto* subWindow = qobject_cast<QMdiSubWindow*>(window.parentWidget());
    // A child window and the MDI frame around it are hidden separately, so both are shown before
    // activation. A window outside an MDI area is raised as a top-level window instead.
    if (window.isHidden()) window.show();
    if (subWindow && subWindow->isHidden()) subWindow->show();
    if (subWindow && subWindow->mdiArea()) {
        subWindow->mdiArea()->setActiveSubWindow(subWindow);
    } else {
        window.raise();
        window.activateWindow();
    }
}

}  // namespace

void WinMenu::AddWindow(QWidget& newfrm, const std::string& menuName) {
    if (entryByName_.contains(menuName)) automation::raiseRuntimeError(automation::vb_error::kDuplicateKey);
    // Tested before the increment, so the cast below stays within 16 bits: the first window gets 0
    // and the last possible one 32767.
    if (lastMenuIndex_ >= std::numeric_limits<std::int16_t>::max())
        automation::raiseRuntimeError(automation::vb_error::kOverflow);
    const auto menuIndex = static_cast<std::int16_t>(++lastMenuIndex_);
    if (menuIndex > 0) {
        // Runs before the new window is entered, so only the earlier windows are reached here.
        // After the main window (0) and A (1), adding B puts item 2 into both of their menus; the
        // second loop then gives B items 1 and 2.
        for (const Entry& entry : entries_)
            if (entry.window) loadMenuItem(*entry.window, menuIndex, menuName);
    }
    addEntry(menuName, menuIndex, newfrm);
    if (menuIndex > 0) {
        // item 0, the main window's, is in every window's design
        for (const Entry& entry : entries_) {
            if (entry.name.empty() || entry.menuIndex == 0) continue;
            QAction* item = loadMenuItem(newfrm, entry.menuIndex, entry.name);
            // The window's own item is listed but disabled, provided its title equals the
            // registered name.
            if (item && entry.name == newfrm.windowTitle().toStdString()) item->setEnabled(false);
        }
    }
    routeClicks(newfrm);
}

void WinMenu::DelWindow(const std::string& menuName) {
    const std::optional<std::size_t> found = EntryOf(menuName);
    if (!found) return;
    // The index is read first because it names the item to take out of each of the other menus;
    // the window whose title is menuName is unloaded instead.
    const std::int16_t menuIndex = entries_[*found].menuIndex;
    for (const Entry& entry : entries_) {
        if (!entry.window) continue;
        if (entry.window->windowTitle().toStdString() != menuName)
            unloadMenuItem(*entry.window, menuIndex);
        else
            Unload(*entry.window);
    }
    removeEntry(*found);
}

void WinMenu::OnClick(QWidget& curForm, std::int16_t index) {
    const QMenu* menu = windowsMenuOf(curForm);
    const QAction* item = menu ? menuItem(*menu, index) : nullptr;
    if (!item || item->text() == curForm.windowTitle()) return;
    // The target is found by the item's text, not by its index, so the text must remain the
    // registered name.
    const std::optional<std::size_t> found = EntryOf(item->text().toStdString());
    if (!found || !entries_[*found].window) return;
    bringToFront(*entries_[*found].window);
}

std::size_t WinMenu::WindowCount() const { return entryByName_.count(); }

std::optional<std::int16_t> WinMenu::MenuIndexOf(const std::string& menuName) const {
    const std::optional<std::size_t> found = EntryOf(menuName);
    return found ? std::optional(entries_[*found].menuIndex) : std::nullopt;
}

std::optional<std::size_t> WinMenu::EntryOf(const std::string& name) const {
    if (!entryByName_.contains(name)) return std::nullopt;
    return static_cast<std::size_t>(entryByName_.item(name).toInt32());
}

std::size_t WinMenu::addEntry(const std::string& name, std::int16_t menuIndex, QWidget& window) {
    // The lowest free entry is reused: with entries 0 and 2 taken, the new window gets 1. The
    // table grows only when there is no gap.
    std::size_t free = 0;
    while (free < entries_.size() && !entries_[free].name.empty()) ++free;
    if (free == entries_.size()) entries_.emplace_back();
    entries_[free] = Entry{name, menuIndex, &window};
    entryByName_.add(automation::Variant(static_cast<std::int32_t>(free)), name);
    return free;
}

void WinMenu::removeEntry(std::size_t entry) {
    // The key goes first, as its name is read from the entry. The entry is blanked and not erased,
    // because erasing would shift later entries away from the numbers stored in entryByName_.
    entryByName_.remove(entries_[entry].name);
    entries_[entry] = Entry{};
}

void WinMenu::routeClicks(QWidget& window) {
    QMenu* menu = windowsMenuOf(window);
    if (!menu) return;
    // Connected to the menu and not to single items, so items loaded later are covered as well.
    // Actions outside the array have a negative index and are ignored, and the guarded pointer
    // stops a click from reaching a destroyed window.
    connect(menu, &QMenu::triggered, this, [this, target = QPointer<QWidget>(&window)](QAction* item) {
        const int index = arrayIndexOf(*item);
        if (target && index >= 0) OnClick(*target, static_cast<std::int16_t>(index));
    });
}

}  // namespace tarnwick
