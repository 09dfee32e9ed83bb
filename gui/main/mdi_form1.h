#pragma once
// The program's frame: the window "Tarnwick" whose working area holds the main window and the
// database windows as child windows without close boxes. The frame's menu bar shows the menus
// of the active child window (the child's QMenuBar named "MenuBar", kept hidden inside it).
// Closing the frame unloads every child window, the newest first, and then the frame itself
// (it deletes itself), which ends the program; while an engine call runs, the frame waits for
// it before it closes. The frame opens where it was closed last; each child window with the
// size its form had last. The frame's title names its current child while that is maximised.

#include <QMainWindow>
#include <QPointer>

class QCloseEvent;
class QMdiArea;
class QMdiSubWindow;

namespace tarnwick {

class ProgramContext;

inline constexpr const char* kMenuBarName = "MenuBar";

class MDIForm1 : public QMainWindow {
    Q_OBJECT

public:
    // Becomes the program context's frame.
    explicit MDIForm1(ProgramContext& context);
    ~MDIForm1() override;

    QMdiArea& mdiArea() const { return *mdiArea_; }

    // Places the form in the frame as a child window with a title and no close box, hidden until
    // the form shows it.
    QMdiSubWindow& addChild(QWidget& form);

    // The child window whose menus the frame's menu bar shows; none before the first child.
    QWidget* menuOwner() const { return menuOwner_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The size, place and maximised state of the last close; on the first start most of the
    // screen.
    void placeAsLastTime();
    void keepPlace();
    // "Tarnwick - [<child's title>]" while the current child is maximised, else "Tarnwick":
    // set again at every change of the child, its title or its state, and whenever something
    // else writes the frame's title.
    void followCurrentChild();
    void showMenusOf(QWidget* form);
    void showMenusOfActiveChild();
    // Unloads the child windows, the newest first; false when one of them refuses.
    bool unloadChildren();
    void closeWhenIdle();

    ProgramContext& context_;
    QMdiArea* mdiArea_;
    QPointer<QWidget> menuOwner_;
    bool closeRetryPending_ = false;
};

}  // namespace tarnwick
