#include "main/main_toolbar.h"

#include "main/image_list.h"
#include "main/main_menus.h"

#include "common/form_conventions.h"

#include <QAction>
#include <QToolBar>

#include <array>

namespace tarnwick {
namespace {

constexpr int kToolbarHeightTwips = 450;

struct Button {
    const char* key;
    const char* toolTip;  // none for a separator
    const char* image;
    const char* entry = nullptr;  // the program entry the button calls
};

constexpr std::array kButtons{
    Button{"refresh", "refresh current DbAlias", "refresh"},
    Button{"addDA", "add DbAlias", "addA"},
    Button{"delDA", "delete DbAlias", "delA"},
    Button{"save_ws", "save workspace", "saveW"},
    Button{"load_ws", "load workspace", "loadW"},
    Button{"sep1", nullptr, nullptr},
    Button{"cut", "cut to clipboard", "cut"},
    Button{"copy", "copy to clipboard", "copy"},
    Button{"paste", "paste from clipboard", "paste"},
    Button{"sep2", nullptr, nullptr},
    Button{"new_qry", "clear query text", "clear"},
    Button{"exe_qry", "execute query", "exeQ"},
    Button{"exe_blob", "execute blob query", "exeB"},
    Button{"save_qry", "save query", "saveQ"},
    Button{"load_qry", "load query ", "loadQ"},
    Button{"sep3", nullptr, nullptr},
    Button{"next_res", "next result ", "nextR"},
    Button{"filterR", "filter result", "filter"},
    Button{"sortR", "sort result", "sort"},
    Button{"save_res", "save result", "saveR"},
    Button{"picture", "blob viewer", "picture", "ShowBlobViewer"},
    Button{"sep4", nullptr, nullptr},
    Button{"create_table", "create new table", "newT"},
    Button{"data_srv", "transfer data ...", "serveD", "DoDataService"},
    Button{"validation", "data validation", "check", "OpenValidationJob"},
    Button{"task", "task management", "task", "OpenTaskManagement"},
    Button{"copyDB", "copy tables", "copyDB", "doNewCopyDbJob"},
    Button{"sep5", nullptr, nullptr},
    Button{"RiRoro", "record browser", "EzR"},
    Button{"RuZuzad", "EZ database writer", "EzW"},
};

QAction& addButton(QToolBar& toolbar, const Button& button) {
    if (!button.toolTip) return *toolbar.addSeparator();
    QAction* action = toolbar.addAction(ImageListPicture(QLatin1String(button.image)), QLatin1String(button.toolTip));
    action->setToolTip(QLatin1String(button.toolTip));
    action->setProperty(kDesignToolTipProperty, QLatin1String(button.toolTip));
    action->setProperty(kButtonImageProperty, QLatin1String(button.image));
    if (button.entry) action->setProperty(kEntryProperty, QLatin1String(button.entry));
    return *action;
}

}  // namespace

QToolBar& BuildMainToolbar(QWidget& form) {
    auto* toolbar = new QToolBar(&form);
    toolbar->setObjectName("Toolbar1");
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setFixedHeight(twipsToPixels(kToolbarHeightTwips));
    for (const Button& button : kButtons) {
        QAction& action = addButton(*toolbar, button);
        action.setObjectName(QLatin1String(button.key));
        action.setProperty(kButtonKeyProperty, QLatin1String(button.key));
    }
    return *toolbar;
}

}  // namespace tarnwick
