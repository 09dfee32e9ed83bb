#pragma once
// The progress panel of a dialog: a raised backdrop button behind a frame "Progress" that
// holds a bold task line, an action line and a percent bar. ProgressWindow keeps the five
// controls of one dialog's panel; show_prog_status.h attaches it to the native library's
// progress callback.

#include <QImage>
#include <QPointer>
#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;

namespace tarnwick {

// A picture box that keeps its drawing: it paints itself from a persistent image of its size.
class PercentBar : public QWidget {
    Q_OBJECT
public:
    explicit PercentBar(QWidget* parent = nullptr);

    QImage& image() { return image_; }
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage image_;
};

class ProgressWindow {
public:
    // Keeps the controls and places the button 100 twips out from the frame on every side.
    void Init(QPushButton* button, QGroupBox* frm, PercentBar* pic, QLabel* txt, QLabel* task);

    QPointer<PercentBar> PicStatus;
    QPointer<QLabel> txtAction;
    QPointer<QPushButton> BaseButton;
    QPointer<QGroupBox> BaseFrame;
    QPointer<QLabel> TaskName;
};

// The panel's controls made inside a container (the frame of a dialog's run step), laid out
// as the copy wizard places them, hidden; the returned window holds them.
ProgressWindow MakeProgressPanel(QWidget& container);

}  // namespace tarnwick
