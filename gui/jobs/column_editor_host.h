#pragma once
// What a window offers the column editor that it binds: its kind (which decides the editor's
// options and where Apply writes), the window itself, whose text boxes the editor finds by
// their object names, its "Use Editing Tool" check box, which the editor clears when it is
// left, and, for the data-management editor, the switch back from a query source.

class QCheckBox;
class QWidget;

namespace tarnwick {

class ColumnEditorHost {
public:
    enum class Kind { DataTrans, Validation, CheckKey, CheckMapping, NewTable, Other };

    virtual ~ColumnEditorHost() = default;

    virtual Kind hostKind() const = 0;
    virtual QWidget& hostWindow() = 0;
    virtual QCheckBox& EditorOn() = 0;
    // The host follows its QueryOption box after the editor changed it.
    virtual void Click_QueryOption() {}
};

}  // namespace tarnwick
