/*
 * Describes the toolbar as a constant table, has the shared BuildToolbar turn it into actions, and
 * adds one action that can be found but is not shown. Rows with a fourth word name a program
 * entry, which ApplyProgramEntries later uses to enable or disable the button.
 */
#include "main/main_toolbar.h"

#include "main/main_menus.h"

#include <QAction>
#include <QToolBar>

#include <array>

namespace tarnwick {
namespace {

// At 1440 twips to the inch, 450 twips are 30 pixels on a 96 dpi screen.
constexpr int kToolbarHeightTwips = 450;

using Button = ToolbarButton;

// Key, tool tip, image key and, where given, the program entry; a null tip and image mark a
// separator. The array takes its size from the rows. Entry names match those of the menu rows, so
// a button and its menu item are disabled together.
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

}  // namespace

QToolBar& BuildMainToolbar(QWidget& form) {
    QToolBar& toolbar = BuildToolbar(form, kButtons, kToolbarHeightTwips);
    // a key that the toolbar's commands know but no button carries
    auto* keyOnly = new QAction(&toolbar);
    // Owned by the toolbar but not added to it, so it is drawn nowhere, yet a search of the form
    // for actions reaches it.
    keyOnly->setObjectName("check_fk");
    keyOnly->setProperty(kButtonKeyProperty, "check_fk");
    keyOnly->setProperty(kEntryProperty, "ShowCheckMapping");
    return toolbar;
}

}  // namespace tarnwick
