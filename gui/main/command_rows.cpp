#include "main/command_rows.h"

#include "main/image_list.h"
#include "main/main_menus.h"

#include "common/form_conventions.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include <string_view>

namespace tarnwick {
namespace {

QAction& addButton(QToolBar& toolbar, const ToolbarButton& button) {
    if (!button.toolTip) return *toolbar.addSeparator();
    QAction* action = toolbar.addAction(ImageListPicture(QLatin1String(button.image)), QLatin1String(button.toolTip));
    action->setToolTip(QLatin1String(button.toolTip));
    action->setProperty(kDesignToolTipProperty, QLatin1String(button.toolTip));
    action->setProperty(kButtonImageProperty, QLatin1String(button.image));
    if (button.entry) action->setProperty(kEntryProperty, QLatin1String(button.entry));
    return *action;
}

}  // namespace

MenuRow submenu(const char* name, const char* caption) { return {name, caption, nullptr, MenuRow::Submenu}; }
MenuRow endSubmenu() { return {"", "", nullptr, MenuRow::EndSubmenu}; }

QMenu& addMenu(QWidget& parent, const char* name, const char* caption) {
    auto* menu = new QMenu(QString::fromLatin1(caption), &parent);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    menu->setToolTipsVisible(true);
    return *menu;
}

void addRows(QMenu& top, std::initializer_list<MenuRow> rows) {
    QMenu* menu = &top;
    for (const MenuRow& row : rows) {
        if (row.kind == MenuRow::EndSubmenu) {
            menu = &top;
            continue;
        }
        if (row.kind == MenuRow::Submenu) {
            QMenu& sub = addMenu(*menu, row.name, row.caption);
            menu->addMenu(&sub);
            menu = &sub;
            continue;
        }
        const bool separator = std::string_view(row.caption) == kSeparator;
        QAction* item = separator ? menu->addSeparator() : menu->addAction(QString::fromLatin1(row.caption));
        item->setObjectName(row.name);
        if (row.entry) item->setProperty(kEntryProperty, QString::fromLatin1(row.entry));
    }
}

QToolBar& BuildToolbar(QWidget& form, std::span<const ToolbarButton> buttons, int heightTwips) {
    auto* toolbar = new QToolBar(&form);
    toolbar->setObjectName("Toolbar1");
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setFixedHeight(twipsToPixels(heightTwips));
    for (const ToolbarButton& button : buttons) {
        QAction& action = addButton(*toolbar, button);
        action.setObjectName(QLatin1String(button.key));
        action.setProperty(kButtonKeyProperty, QLatin1String(button.key));
    }
    return *toolbar;
}

}  // namespace tarnwick
