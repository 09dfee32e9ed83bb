#pragma once
// The "Control Drag" tools of the record windows: the pop-up frame FrameDrag of commands on the
// window's movable text box (Disable/Enable Drag, Hide/Show, in the record editor No Field
// Link/Link To Field, Go Back, How To Drag, Quit) and the box's home place, kept at the end of
// the window's loading. Each command hides the frame.

#include "common/framework/form_conventions.h"

#include <QObject>

#include <string>

class QFrame;
class QPushButton;
class QWidget;

namespace tarnwick {

class DraggableText;
class ProgramContext;

class DragTools : public QObject {
public:
    struct Options {
        bool fieldLink = false;  // the "No Field Link" command (record editor)
        std::string helpMode;    // DlgDragHelp's ShowMode
    };

    // The frame is made in the window; opener pops it up.
    DragTools(ProgramContext& context, QWidget& window, DraggableText& box, QPushButton& opener, Options options);

    QFrame& FrameDrag() const { return *FrameDrag_; }
    // The box's place and size now become the ones "Go Back" returns to.
    void rememberHome();
    const TwipRect& DragHome() const { return home_; }
    bool FieldLinkOff() const { return fieldLinkOff_; }

private:
    void popUp();
    void flipDraggable();
    void flipShown();
    void flipLink();
    void goBack();
    void showHelp();
    void connectCommand(const char* name, void (DragTools::*command)());

    ProgramContext& context_;
    QWidget& window_;
    DraggableText& box_;
    QPushButton& opener_;
    Options options_;
    QFrame* FrameDrag_;
    TwipRect home_;
    bool fieldLinkOff_ = false;
};

// The movable text box of a record window at its design place (twips), with its first text.
DraggableText& AddDragText(QWidget& window, const TwipRect& place);

}  // namespace tarnwick
