/*
 * Builds a pop-up frame of command buttons for a movable text box and wires the buttons to private
 * methods. The constructor makes the frame, connects the buttons by name and records the box's
 * place as its home. A click on the opener places the frame, and a click on a command runs it on
 * the box. Whether the box is draggable or shown is read back from the button captions, while the
 * field link has its own flag.
 */
#include "records/drag_tools.h"

#include "records/dlg_drag_help.h"
#include "records/record_window_layout.h"

#include "common/framework/program_context.h"
#include "controls/draggable_text.h"

#include <QFrame>
#include <QPushButton>

#include <exception>

namespace tarnwick {

DraggableText& AddDragText(QWidget& window, const TwipRect& place) {
    DraggableText& box = addControl<DraggableText>(window, "DragText1");
    box.setBackColor(window.palette().color(QPalette::Window));
    box.setFont(QFont("MS Sans Serif", 8));
    box.setText("large text display, position and size adjustable. Click \"Control Drag\" for help.");
    setTwipGeometry(box, place);
    return box;
}

// options is moved into options_, so the body must read options_; the parameter no longer holds
// its values.
DragTools::DragTools(ProgramContext& context, QWidget& window, DraggableText& box, QPushButton& opener, Options options)
    : QObject(&window), context_(context), window_(window), box_(box), opener_(opener), options_(std::move(options)) {
    std::vector<std::pair<const char*, QString>> buttons{{"DragStop", "Disable Drag"}, {"DragHide", "Hide"}};
    if (options_.fieldLink) buttons.emplace_back("DragLink", "No Field Link");
    buttons.insert(buttons.end(), {{"DragBack", "Go Back"}, {"DragHelp", "How To Drag"}, {"DragQuit", "Quit"}});
    FrameDrag_ = &AddPopupFrame(window, "FrameDrag", buttons);
    connect(&opener_, &QPushButton::clicked, this, [this] { popUp(); });
    connectCommand("DragStop", &DragTools::flipDraggable);
    connectCommand("DragHide", &DragTools::flipShown);
    if (options_.fieldLink) connectCommand("DragLink", &DragTools::flipLink);
    connectCommand("DragBack", &DragTools::goBack);
    connectCommand("DragHelp", &DragTools::showHelp);
    // A null command is allowed: this button does nothing but hide the frame.
    connectCommand("DragQuit", nullptr);
    rememberHome();
}

void DragTools::connectCommand(const char* name, void (DragTools::*command)()) {
    connect(&PopupButton(*FrameDrag_, name), &QPushButton::clicked, this, [this, command] {
        if (command) (this->*command)();
        // Hidden after the command has run, so during the modal help dialog the frame is still up.
        FrameDrag_->hide();
    });
}

void DragTools::rememberHome() { home_ = twipGeometry(box_); }

void DragTools::goBack() { setTwipGeometry(box_, home_); }

void DragTools::popUp() {
    try {
        PlacePopupFrame(*FrameDrag_, opener_, "bottom-lineup");
    } catch (const std::exception& error) {
        FrameDrag_->hide();
        context_.userInterface().message(error.what());
    }
}

void DragTools::flipDraggable() {
    QPushButton& button = PopupButton(*FrameDrag_, "DragStop");
    // The caption is the state: "Disable Drag" means dragging is on now. Changing the wording here
    // or in the constructor alone would break the toggle.
    const bool disable = button.text() == "Disable Drag";
    box_.setDraggable(!disable);
    button.setText(disable ? "Enable Drag" : "Disable Drag");
}

void DragTools::flipShown() {
    QPushButton& button = PopupButton(*FrameDrag_, "DragHide");
    const bool hide = button.text() == "Hide";
    box_.setVisible(!hide);
    if (!hide) box_.raise();
    button.setText(hide ? "Show" : "Hide");
}

void DragTools::flipLink() {
    fieldLinkOff_ = !fieldLinkOff_;
    PopupButton(*FrameDrag_, "DragLink").setText(fieldLinkOff_ ? "Link To Field" : "No Field Link");
}

void DragTools::showHelp() {
    DlgDragHelp help(context_, &window_);
    // An empty mode leaves the dialog's own ShowMode in force.
    if (!options_.helpMode.empty()) help.ShowMode = options_.helpMode;
    help.exec();
}

}  // namespace tarnwick
