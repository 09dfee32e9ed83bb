/*
 * Measures the texts of a window against the room their controls have, and saves pictures of it.
 * LookAtWindow shows the window, then runs CutTexts and save at the present size and, if the
 * window can shrink, again at the smallest. CutTexts hands the visible controls to one TextCheck,
 * which gathers faults and the places of texts. Only when all controls have been seen can those
 * places be compared with the controls lying over them. Widths are worked out from font metrics
 * and style metrics, so they follow the style and font in use.
 */
#include "common/testing/window_look.h"

#include "common/framework/form_conventions.h"
#include "common/testing/form_geometry.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <filesystem>

namespace tarnwick::testing {
namespace {

// The room a line edit keeps beside its text inside its frame (Qt's own margin).
constexpr int kLineEditTextMargin = 2;

// The text as drawn: a single "&" marks the mnemonic and is not shown.
QString shownText(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the mark and takes the next character unseen, so "Save && E&xit" gives "Save &
        // Exit". An "&" at the very end has nothing to mark and stays.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

// Widgets that Qt composes inside a control (a combo's list, a scroll area's bars and headers)
// are looked at through their control.
bool insideCompositeControl(const QWidget& widget, const QWidget& window) {
    // The walk stops below the window, so a window that is itself a scroll area does not hide all
    // its controls from the check.
    for (const QWidget* parent = widget.parentWidget(); parent && parent != &window; parent = parent->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(parent) || qobject_cast<const QComboBox*>(parent) ||
            qobject_cast<const QTabBar*>(parent))
            return true;
    // Qt gives many of its internal helper widgets names that begin with "qt_".
    return widget.objectName().startsWith(QLatin1String("qt_"));
}

// Where a control draws its text, kept until the stacking check.
struct TextPlace {
    const QWidget* control;
    QRect rect;  // in the control's coordinates
};

// Gathers the faults of one window. Call look for each control first, then lookForCovers, which
// reads the places look has stored, and take last, because it moves the faults out.
class TextCheck {
public:
    explicit TextCheck(const QWidget& window) : window_(window) {}

    void look(const QWidget& control) {
        // The order matters: push buttons and tool buttons are also QAbstractButtons, so they must
        // be tried first. What reaches the third button test is a check box, a radio button or the
        // like. A control of no listed class is passed over.
        if (auto* label = qobject_cast<const QLabel*>(&control)) return lookAtLabel(*label);
        if (auto* button = qobject_cast<const QPushButton*>(&control)) return lookAtCommandButton(*button);
        if (auto* button = qobject_cast<const QToolButton*>(&control)) return lookAtCommandButton(*button);
        if (auto* button = qobject_cast<const QAbstractButton*>(&control)) return lookAtOptionButton(*button);
        if (auto* frame = qobject_cast<const QGroupBox*>(&control)) return lookAtFrame(*frame);
        if (auto* box = qobject_cast<const QLineEdit*>(&control)) return lookAtReadOnlyBox(*box);
        if (auto* grid = qobject_cast<const QTableView*>(&control)) return lookAtHeader(*grid);
        if (auto* tabs = qobject_cast<const QTabBar*>(&control)) return lookAtTabs(*tabs);
    }

    // Texts that another control, later in the stacking order, lies over.
    void lookForCovers(const std::vector<const QWidget*>& shown) {
        for (const TextPlace& text : texts_) {
            const QRect textRect(text.control->mapTo(&window_, text.rect.topLeft()), text.rect.size());
            for (const QWidget* other : shown) {
                // A control's own containers and children are no covers: a frame always encloses
                // its label. Of two unrelated controls, only the one drawn later can hide the
                // other.
                if (other == text.control || other->isAncestorOf(text.control) || text.control->isAncestorOf(other) ||
                    !stackedAbove(*other, *text.control))
                    continue;
                // Both rectangles are in window coordinates. An overlap of 3 by 3 pixels is a
                // fault, one of 2 by 20 is not.
                const QRect overlap = shownRect(*other, window_) & textRect;
                // frames that only touch the text's edge leave it readable
                if (overlap.width() > 2 && overlap.height() > 2)
                    faults_.push_back(ControlPath(*text.control, window_) + ": its text lies under " +
                                      ControlPath(*other, window_));
            }
        }
    }

    std::vector<std::string> take() { return std::move(faults_); }

private:
    // With "high" as what, the fault reads like "Frame3/Label2 high: needs 18 of 15 pixels"; with
    // what empty, the width is meant.
    void cut(const QWidget& control, const QString& what, int needed, int has) {
        faults_.push_back(ControlPath(control, window_) + (what.isEmpty() ? "" : " " + what.toStdString()) +
                          ": needs " + std::to_string(needed) + " of " + std::to_string(has) + " pixels");
    }

    void lookAtLabel(const QLabel& label) {
        if (label.text().isEmpty() || !label.pixmap().isNull()) return;
        const QSize needed = label.sizeHint();
        // A wrapped label takes its width as given and can only run out of height, so the height
        // is asked for at that width. Without wrapping, both directions are compared with the size
        // hint.
        if (label.wordWrap()) {
            const int height = label.heightForWidth(label.width());
            if (height > label.height()) cut(label, "high", height, label.height());
        } else {
            if (needed.width() > label.width()) cut(label, "", needed.width(), label.width());
            // One pixel of height is forgiven: 16 needed of 15 passes, 17 of 15 is a fault.
            if (needed.height() > label.height() + 1) cut(label, "high", needed.height(), label.height());
        }
        // Only the text's own area is kept, cut to the label's size and placed by its alignment. A
        // control over the blank part of a wide label is therefore no fault.
        const QSize text(std::min(needed.width(), label.width()), std::min(needed.height(), label.height()));
        texts_.push_back({&label, QStyle::alignedRect(label.layoutDirection(), label.alignment(), text, label.rect())});
    }

    void lookAtCommandButton(const QAbstractButton& button) {
        if (button.text().isEmpty()) return;
        const int margin = button.style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button);
        const int needed = CaptionWidthNeeded(button);
        if (needed > button.width()) cut(button, "", needed, button.width());
        if (button.fontMetrics().height() > button.height())
            cut(button, "high", button.fontMetrics().height(), button.height());
        // The text's place is taken as the button's full height and its width less the margins,
        // wherever the caption really stands inside it.
        texts_.push_back({&button, button.rect().adjusted(margin, 0, -margin, 0)});
    }

    void lookAtOptionButton(const QAbstractButton& button) {
        if (button.text().isEmpty()) return;
        // The size hint includes the box or circle and its gap, so it can be compared with the
        // whole width.
        const QSize needed = button.sizeHint();
        if (needed.width() > button.width()) cut(button, "", needed.width(), button.width());
        if (button.fontMetrics().height() > button.height())
            cut(button, "high", button.fontMetrics().height(), button.height());
        // the caption's own place beside the box
        QStyleOptionButton option;
        option.initFrom(&button);
        option.text = button.text();
        const bool radio = qobject_cast<const QRadioButton*>(&button) != nullptr;
        // The style reports the area beside the box for the caption. It is then trimmed to the
        // caption's own width: in an area of 100 pixels, a 40-pixel caption leaves 60 that another
        // control may lie over.
        QRect caption = button.style()->subElementRect(
            radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, &button);
        const int text = std::min(caption.width(), button.fontMetrics().horizontalAdvance(shownText(button.text())));
        // In a right-to-left layout the caption begins at the right edge, so the left side is
        // trimmed.
        if (button.layoutDirection() == Qt::RightToLeft)
            caption.setLeft(caption.right() - text);
        else
            caption.setWidth(text);
        texts_.push_back({&button, caption});
    }

    void lookAtFrame(const QGroupBox& frame) {
        if (frame.title().isEmpty()) return;
        // QGroupBox keeps its initStyleOption protected, so the option is filled here. The text
        // has to be set before the style is asked, since the title's rectangle is measured from
        // it.
        QStyleOptionGroupBox option;
        option.initFrom(&frame);
        option.text = frame.title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect title =
            frame.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &frame);
        // The title's left offset counts too: a title that starts at 9 and is 70 wide needs 79
        // pixels.
        const int needed = title.left() + frame.fontMetrics().horizontalAdvance(shownText(frame.title()));
        if (needed > frame.width()) cut(frame, "title", needed, frame.width());
        texts_.push_back({&frame, title});
    }

    // A read-only box shows a message or a value the user cannot scroll to read.
    void lookAtReadOnlyBox(const QLineEdit& box) {
        // A password box shows no readable text, and an editable one can be scrolled with the
        // cursor, so neither is measured.
        if (!box.isReadOnly() || box.text().isEmpty() || box.echoMode() != QLineEdit::Normal) return;
        const QMargins margins = box.textMargins();
        const int frame = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &box) : 0;
        // With a frame width of 1 and no text margins, a text of 100 pixels needs 100 + 2 * (1 +
        // 2) = 106.
        const int needed = box.fontMetrics().horizontalAdvance(box.text()) + margins.left() + margins.right() +
                           2 * (frame + kLineEditTextMargin);
        if (needed > box.width()) cut(box, "", needed, box.width());
    }

    void lookAtHeader(const QTableView& grid) {
        const QHeaderView& header = *grid.horizontalHeader();
        // isVisibleTo asks whether the header would show along with the window, so the answer does
        // not depend on the window being on screen.
        if (!header.isVisibleTo(&window_) || !grid.model()) return;
        const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
        // When the sort indicator is on, its room is counted in each section, not just the sorted
        // one. A 60-pixel text with a margin of 4 and a mark of 10 needs 60 + 8 + 10 = 78.
        const int mark = header.isSortIndicatorShown()
                             ? header.style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, &header)
                             : 0;
        for (int section = 0; section < header.count(); ++section) {
            if (header.isSectionHidden(section) || header.sectionSize(section) == 0) continue;
            // Both headerData and sectionSize take the logical index, so columns the user has
            // moved still pair with their own texts.
            const QString text = grid.model()->headerData(section, Qt::Horizontal).toString();
            if (text.isEmpty()) continue;
            const int needed = header.fontMetrics().horizontalAdvance(text) + 2 * margin + mark;
            if (needed > header.sectionSize(section))
                cut(grid, "header \"" + text + "\"", needed, header.sectionSize(section));
        }
    }

    void lookAtTabs(const QTabBar& tabs) {
        const int room = tabs.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &tabs);
        for (int tab = 0; tab < tabs.count(); ++tab) {
            if (!tabs.isTabVisible(tab)) continue;
            const int needed = tabs.fontMetrics().horizontalAdvance(shownText(tabs.tabText(tab))) + room;
            if (needed > tabs.tabRect(tab).width())
                cut(tabs, "tab \"" + tabs.tabText(tab) + "\"", needed, tabs.tabRect(tab).width());
        }
    }

    // Among two controls, the one whose branch comes later below their nearest common container
    // is drawn over the other.
    bool stackedAbove(const QWidget& upper, const QWidget& lower) const {
        // Climbs from upper until a container also holds lower; a trails one step behind and ends
        // as that container's direct child. The inner loop brings b to the same level. The caller
        // has ruled out pairs where one contains the other, so a and b are different siblings.
        const QWidget* a = &upper;
        for (const QWidget* container = upper.parentWidget(); container; container = container->parentWidget()) {
            if (container->isAncestorOf(&lower)) {
                const QWidget* b = &lower;
                while (b->parentWidget() != container) b = b->parentWidget();
                // Qt draws sibling widgets in the order of the parent's child list, and raise()
                // moves a widget to its end, so the index tells which is on top.
                const QObjectList& children = container->children();
                return children.indexOf(a) > children.indexOf(b);
            }
            a = container;
        }
        // The two share no container within one window, so neither counts as covering the other.
        return false;
    }

    const QWidget& window_;
    std::vector<std::string> faults_;
    std::vector<TextPlace> texts_;
};

std::vector<std::string> marked(const std::vector<std::string>& faults, const std::string& mark) {
    std::vector<std::string> out;
    for (const std::string& fault : faults) out.push_back(mark + fault);
    return out;
}

void save(QWidget& window, const std::string& picture) {
    const std::string path = WindowPicturesFolder() + "/" + picture + ".png";
    // grab() renders the widget itself, so other windows on the screen do not get into the
    // picture.
    if (!window.grab().save(QString::fromStdString(path))) throw std::runtime_error("cannot save " + path);
}

}  // namespace

std::string WindowPicturesFolder() {
    const std::string folder = TARNWICK_WINDOW_PICTURES;
    // Does nothing when the folder exists. Each save comes through here, so the folder is there
    // before the picture is written.
    std::filesystem::create_directories(folder);
    return folder;
}

std::vector<std::string> CutTexts(const QWidget& window) {
    TextCheck check(window);
    std::vector<const QWidget*> shown;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        // A child that is a window of its own is not part of this one's picture, and a control
        // with no visible area has no text to cut.
        if (control->isWindow() || !control->isVisibleTo(&window) || shownRect(*control, window).isEmpty()) continue;
        // Looked at before the filter below, because QTabWidget names its tab bar with a "qt_"
        // prefix and the filter would drop it. The later test keeps a free-standing tab bar from
        // being measured twice, while it still counts as a possible cover.
        if (auto* tabs = qobject_cast<const QTabBar*>(control)) check.look(*tabs);
        if (insideCompositeControl(*control, window)) continue;
        shown.push_back(control);
        if (!qobject_cast<const QTabBar*>(control)) check.look(*control);
    }
    check.lookForCovers(shown);
    std::vector<std::string> faults = check.take();
    // An embedded widget has no title bar to measure, and a form held by a QMdiSubWindow is left
    // out as well.
    const bool titled = window.isWindow() && !qobject_cast<const QMdiSubWindow*>(window.parentWidget());
    if (titled && !window.windowTitle().isEmpty() && window.width() < CaptionBarWidth(window))
        faults.push_back("caption \"" + window.windowTitle().toStdString() + "\": needs " +
                         std::to_string(CaptionBarWidth(window)) + " of " + std::to_string(window.width()) + " pixels");
    return faults;
}

std::vector<std::string> LookAtWindow(QWidget& window, const std::string& picture) {
    if (!window.isVisible()) {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) throw std::runtime_error(picture + " does not show");
    }
    // Lets pending layout and paint events run, so that the sizes measured are the final ones.
    QApplication::processEvents();
    std::vector<std::string> faults = CutTexts(window);
    save(window, picture);
    const QSize design = window.size();
    // Takes the larger of the set minimum and the layout's hint in each direction: 300 by 0 and
    // 200 by 150 give 300 by 150. The floor of 1 by 1 serves a window with neither, whose hint is
    // -1 by -1.
    const QSize smallest = window.minimumSize().expandedTo(window.minimumSizeHint()).expandedTo(QSize(1, 1));
    if (smallest.width() < design.width() || smallest.height() < design.height()) {
        window.resize(smallest);
        QApplication::processEvents();
        for (const std::string& fault : marked(CutTexts(window), "smallest: ")) faults.push_back(fault);
        save(window, picture + "-smallest");
        // The caller gets its window back at the size it had, with the layout settled.
        window.resize(design);
        QApplication::processEvents();
    }
    return faults;
}

}  // namespace tarnwick::testing
