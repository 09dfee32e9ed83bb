/*
 * Turns static tables of menu rows, toolbar buttons and status panels into Qt widgets, and puts
 * names and dynamic properties on the actions so that they can be found and identified later. The
 * order of calls matters: the status bar takes the toolbar's height into the form's minimum
 * height, so the toolbar is built first, and commands are connected once the menus and the toolbar
 * hold their actions. Menus and toolbars are children of the widget they are built for, which
 * deletes them with itself.
 */
#include "main/command_rows.h"

#include "main/image_list.h"
#include "main/main_menus.h"

#include "common/framework/form_conventions.h"
#include "common/framework/win_menu.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <string_view>

namespace tarnwick {
namespace {

constexpr int kToolbarImagePixels = 16;

// A row without a tool tip is a separator, whose image and entry are ignored. A button's tool tip
// also serves as the action's text and is stored again as a property, which keeps the design's
// wording even if the tool tip is changed afterwards.
QAction& addButton(QToolBar& toolbar, const ToolbarButton& button) {
    if (!button.toolTip) return *toolbar.addSeparator();
    QAction* action = toolbar.addAction(ImageListPicture(QLatin1String(button.image)), QLatin1String(button.toolTip));
    action->setToolTip(QLatin1String(button.toolTip));
    action->setProperty(kDesignToolTipProperty, QLatin1String(button.toolTip));
    action->setProperty(kButtonImageProperty, QLatin1String(button.image));
    if (button.entry) action->setProperty(kEntryProperty, QLatin1String(button.entry));
    return *action;
}

// The width the label needs for the text, with its margins and frame.
int textWidth(QLabel& label, const char* text) {
    if (!text) return 0;
    const QString shown = label.text();
    // The text is swapped in just for the measurement; if the shown one were not put back, the
    // panel would display its longest text.
    label.setText(QLatin1String(text));
    const int width = label.sizeHint().width();
    label.setText(shown);
    return width;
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

// The pointer menu says where the next row goes. A Submenu row moves it into the new menu, and an
// EndSubmenu row moves it back to top itself, not to the parent. The rows A, submenu S, B, end, C
// give top the items A, S and C, and S the item B.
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
        // Compared by content, since a "-" written in a table need not have the address of
        // kSeparator.
        const bool separator = std::string_view(row.caption) == kSeparator;
        QAction* item = separator ? menu->addSeparator() : menu->addAction(QString::fromLatin1(row.caption));
        item->setObjectName(row.name);
        if (row.entry) item->setProperty(kEntryProperty, QString::fromLatin1(row.entry));
    }
}

void addWindowsMenu(QMenuBar& bar) {
    QMenu& menu = addMenu(bar, "mnuWindows", "Windows");
    addRows(menu, {{"sep", kSeparator}});
    menu.addAction(kMainWindowCaption)->setObjectName(controlArrayName(kWindowArray, 0));
    bar.addMenu(&menu);
}

QStatusBar& BuildStatusBar(QWidget& form, std::span<const StatusPanelDesign> panels, int heightTwips,
                           int smallestAreaTwips) {
    auto& statusBar = addControl<QStatusBar>(form, "StatusBar1");
    statusBar.setSizeGripEnabled(false);
    statusBar.setFixedHeight(twipsToPixels(heightTwips));
    for (const StatusPanelDesign& panel : panels) {
        auto& label = addControl<QLabel>(statusBar, panel.key);
        label.setText(QLatin1String(panel.text));
        if (*panel.text) label.setToolTip(QLatin1String(panel.text));
        const int designWidth = twipsToPixels(panel.widthTwips);
        if (panel.longest) {
            // its design width while there is room, never less than its longest text
            const int longestWidth = textWidth(label, panel.longest);
            // With a design width of 100 pixels, a longest text of 60 lets the label range from 60
            // to 100, while one of 140 fixes it at 140.
            label.setMinimumWidth(longestWidth);
            label.setMaximumWidth(std::max(designWidth, longestWidth));
            label.setSizePolicy(QSizePolicy::Expanding, label.sizePolicy().verticalPolicy());
            statusBar.addWidget(&label, 1);
        } else {
            label.setFixedWidth(designWidth);
            statusBar.addWidget(&label);
        }
    }
    // The hint is taken after the loop, when it covers the panels' minimum widths. A larger
    // minimum width already set on the form is kept, while the minimum height below replaces the
    // earlier one.
    form.setMinimumWidth(std::max(form.minimumWidth(), statusBar.minimumSizeHint().width()));
    const auto* toolbar = form.findChild<QToolBar*>("Toolbar1", Qt::FindDirectChildrenOnly);
    form.setMinimumHeight((toolbar ? toolbar->height() : 0) + statusBar.height() + twipsToPixels(smallestAreaTwips));
    return statusBar;
}

void placeBetweenBars(QWidget& form, QToolBar& toolbar, QStatusBar& statusBar, QWidget& area) {
    const int toolbarHeight = toolbar.height();
    const int statusHeight = statusBar.height();
    toolbar.setGeometry(0, 0, form.width(), toolbarHeight);
    statusBar.setGeometry(0, form.height() - statusHeight, form.width(), statusHeight);
    // A form 300 high with bars of 40 and 25 gives an area of 235 starting at 40; a form 50 high
    // gives 0 rather than a negative height.
    area.setGeometry(0, toolbarHeight, form.width(), std::max(0, form.height() - statusHeight - toolbarHeight));
}

QToolBar& BuildToolbar(QWidget& form, std::span<const ToolbarButton> buttons, int heightTwips) {
    auto* toolbar = new QToolBar(&form);
    toolbar->setObjectName("Toolbar1");
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setFixedHeight(twipsToPixels(heightTwips));
    // the buttons' images are of the design's 16 pixels: every button fits the form's design width
    toolbar->setIconSize(QSize(kToolbarImagePixels, kToolbarImagePixels));
    for (const ToolbarButton& button : buttons) {
        QAction& action = addButton(*toolbar, button);
        // Separators pass here too, so they also bear their row's key.
        action.setObjectName(QLatin1String(button.key));
        action.setProperty(kButtonKeyProperty, QLatin1String(button.key));
    }
    return *toolbar;
}

void connectCommand(QWidget& form, const char* name, const std::function<void()>& command) {
    // The search goes through all depths below the form but finds just the actions present now:
    // one added later under this name stays unconnected, and a name that matches nothing is passed
    // over silently.
    for (QAction* action : form.findChildren<QAction*>(QLatin1String(name)))
        QObject::connect(action, &QAction::triggered, &form, command);
}

}  // namespace tarnwick
