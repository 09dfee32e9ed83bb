/*
 * Builds the alias pane at fixed places: the alias combo box and a query button on top, and below
 * them a tab set with one function per page. The controls come out empty and are known to other
 * code by their object names. The same kind of places is also given as text by
 * ObjectPaneLayoutLines, so a control that moves here may need its line changed there too.
 */
#include "main/object_pane.h"

#include "main/image_list.h"

#include "controls/stretchable.h"

#include "common/framework/placed_controls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>

namespace tarnwick {
namespace {

QLabel& addLabel(QWidget& parent, const char* name, const char* caption, const TwipRect& place) {
    QLabel& label = placedControl<QLabel>(parent, name, place);
    label.setText(QLatin1String(caption));
    return label;
}

// Read-only and not disabled, so the user can still select and copy the text.
QLineEdit& addLockedText(QWidget& parent, const char* name, const TwipRect& place) {
    QLineEdit& text = placedControl<QLineEdit>(parent, name, place);
    text.setReadOnly(true);
    return text;
}

// The page is created without a parent; addTab hands it to the tab widget, which then owns it.
// Controls placed on the page count their left and top from the page, not from the tab widget.
QWidget& addPage(QTabWidget& tabs, const char* caption) {
    auto* page = new QWidget;
    tabs.addTab(page, QLatin1String(caption));
    return *page;
}

void addTablePage(QTabWidget& tabs) {
    QWidget& page = addPage(tabs, "Table");
    placedControl<QListWidget>(page, "DBO_TableList", {120, 500, 2895, 3570});
}

void addColumnPage(QTabWidget& tabs) {
    QWidget& page = addPage(tabs, "Column");
    addLabel(page, "DBO_Label4", "Table", {120, 480, 855, 255});
    placedControl<QComboBox>(page, "DBO_TableCombo", {120, 760, 2895, 315});
    addLabel(page, "DBO_Label6", "Columns", {120, 1320, 855, 255});
    placedControl<QListWidget>(page, "DBO_ColumnList", {120, 1560, 2895, 2595});
}

// Four pairs of label and field, one every 600 twips: labels at 360, 960, 1560 and 2160, with the
// field 240 below its label, at 600, 1200, 1800 and 2400.
void addIndexPage(QTabWidget& tabs) {
    QWidget& page = addPage(tabs, "Index");
    addLabel(page, "DBO_Label7", "Table", {120, 360, 975, 255});
    placedControl<QComboBox>(page, "DBO_IndexTableCombo", {120, 600, 2895, 315});
    addLabel(page, "DBO_Label8", "Index", {120, 960, 735, 255});
    placedControl<QComboBox>(page, "DBO_IndexCombo", {120, 1200, 2895, 315});
    addLabel(page, "DBO_Label", "property", {120, 1560, 735, 255});
    addLockedText(page, "DBO_IndexPropText", {120, 1800, 2895, 315});
    addLabel(page, "DBO_Label9", "Index Columns", {120, 2160, 1215, 255});
    placedControl<QListWidget>(page, "DBO_IndexColumnList", {120, 2400, 2895, 1425});
}

// The alias label and text and txtZelkChannelType exist but are hidden. A control hidden
// explicitly stays so when its page is shown, and its text can still be set and read by name.
void addDataSourcePage(QTabWidget& tabs) {
    QWidget& page = addPage(tabs, "Data Surce");
    addLabel(page, "DBO_Label2", "Alias Name", {120, 3360, 855, 255}).hide();
    addLockedText(page, "DBO_AliasText", {120, 3600, 2895, 315}).hide();
    addLabel(page, "DBO_Label3", "DSN Name", {120, 600, 855, 255});
    addLockedText(page, "DBO_DsnText", {120, 840, 2895, 315});
    addLabel(page, "DBO_Label10", "Data File", {120, 1440, 855, 255});
    addLockedText(page, "DBO_DatabaseText", {120, 1680, 2895, 315});
    addLabel(page, "DBO_Label11", "DBMS", {120, 2400, 855, 255});
    addLockedText(page, "DBO_DbmsText", {120, 2640, 2895, 315});
    placedControl<QLineEdit>(page, "txtZelkChannelType", {120, 3000, 2895, 315}).hide();
}

}  // namespace

Stretchable& BuildObjectPane(ui::UserInterface& userInterface, QWidget& parent) {
    // The parent owns the pane; the returned reference is good only as long as the parent keeps
    // it.
    auto* pane = new Stretchable(userInterface, &parent);
    pane->setObjectName("DBO_Stretch");
    setTwipGeometry(*pane, {0, 0, kObjectPaneBaseWidth, kObjectPaneBaseHeight});
    addLabel(*pane, "DBO_Label1", "DB Alias", {0, 0, 735, 255});
    placedControl<QComboBox>(*pane, "DBO_AliasCombo", {0, 240, 3135, 315});
    // Left 2760 plus width 375 gives 3135, the right edge of the combo box below it.
    QToolButton& makeQuery = placedControl<QToolButton>(*pane, "CmdMakeQuery", {2760, 0, 375, 240});
    makeQuery.setToolTip("Create Select Query ");
    makeQuery.setIcon(ImageListPicture("find"));
    // Starts disabled, and nothing in this function enables it; that is left to the code that uses
    // the pane.
    makeQuery.setEnabled(false);
    auto& tabs = placedControl<QTabWidget>(*pane, "DBO_SSTab1", {0, 600, 3135, 4305});
    // The order of these calls fixes the tab indexes: Table 0, Column 1, Index 2, data source 3.
    // Code that selects a page by index depends on it.
    addTablePage(tabs);
    addColumnPage(tabs);
    addIndexPage(tabs);
    addDataSourcePage(tabs);
    return *pane;
}

// A line holds name, left, top, width and height in twips. Controls on the pages after the first
// have a left that is 75000 less than in the builder: DBO_DsnText stands at 120 there and at 120 -
// 75000 = -74880 here, with the same 840, 2895 and 315. The list is built on the first call and
// lives until the program ends, so callers may keep the reference.
const std::vector<std::string>& ObjectPaneLayoutLines() {
    static const std::vector<std::string> lines = {
        "DBO_AliasCombo, 0, 240, 3135, 315",           "DBO_SSTab1, 0, 600, 3135, 4305",
        "DBO_TableList, 120, 500, 2895, 3570",         "DBO_ColumnList, -74880, 1560, 2895, 2595",
        "DBO_DsnText, -74880, 840, 2895, 315",         "DBO_DatabaseText, -74880, 1680, 2895, 315",
        "DBO_DbmsText, -74880, 2640, 2895, 315",       "DBO_AliasText, -74880, 3600, 2895, 315",
        "DBO_Label7, -74880, 360, 975, 255",           "DBO_Label8, -74880, 960, 735, 255",
        "DBO_Label, -74880, 1560, 735, 255",           "DBO_Label9, -74880, 2160, 1215, 255",
        "DBO_IndexTableCombo, -74880, 600, 2895, 315", "DBO_IndexCombo, -74880, 1200, 2895, 315",
        "DBO_IndexPropText, -74880, 1800, 2895, 315",  "DBO_IndexColumnList, -74880, 2400, 2895, 1425",
        "DBO_TableCombo, -74880, 760, 2895, 315",      "DBO_Label1, -74880, 1320, 855, 255",
        "DBO_Label3, -74880, 600, 855, 255",           "DBO_Label10, -74880, 1440, 855, 255",
        "DBO_Label11, -74880, 2400, 855, 255",         "DBO_Label2, -74880, 3360, 855, 255",
        "DBO_Label4, -74880, 480, 855, 255",           "DBO_Label1, 0, 0, 735, 255",
    };
    return lines;
}

}  // namespace tarnwick
