/*
 * Carries row counts from the native library's callback to the attached panel and draws its
 * percent bar. queueReport posts each report to the GUI thread, where ProgressCallback turns it
 * into bar, text and visibility. Both share one PanelState with the functions below: attaching
 * resets it, a start report sets the total that later reports are measured by, and detaching
 * clears it. It holds the window by plain pointer, so the window must outlive its attachment.
 */
#include "copydb/show_prog_status.h"

#include "copydb/progress_window.h"

#include "common/framework/gui_thread.h"

#include "vumo/vumo.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace tarnwick {
namespace {

enum Phase : std::int32_t { kStart = 1, kProgress = 2, kEnd = 3 };

const QColor kBarColor(0, 0, 128);

struct PanelState {
    ProgressWindow* window = nullptr;
    bool shown = false;
    std::int32_t total = 0;  // 0: no transfer started
};

PanelState& state() {
    static PanelState panel;
    return panel;
}

// Counts attachments, so that a report queued for one panel never reaches the next.
std::atomic<std::uint64_t> attachment{0};

// The native library's callback, on the engine thread.
std::int32_t queueReport(std::int32_t count, std::int32_t phase) {
    // Read when the report is made and compared when it is handled: a report queued under number 1
    // is dropped once a detach has raised the number to 2.
    const std::uint64_t current = attachment.load();
    postToGuiThread([count, phase, current] {
        if (current == attachment.load()) ProgressCallback(count, phase);
    });
    return 0;
}

QString recordsText(std::int32_t count, std::int32_t total) {
    return QStringLiteral("%1 of %2 records processed").arg(count).arg(total);
}

void setAction(ProgressWindow& window, const QString& text) {
    if (!window.txtAction) return;
    window.txtAction->setText(text);
    // Draws at once, so the new text shows even while the GUI thread is too busy to return to its
    // event loop.
    window.txtAction->repaint();
}

// A 16-bit integer as VB converts a single: halves to the even neighbour.
std::int16_t toInteger(float value) { return static_cast<std::int16_t>(std::nearbyint(value)); }

}  // namespace

void AttachProgressWindow(ProgressWindow& window) {
    ++attachment;
    state() = {&window, false, 0};
    VumoAdvise(&queueReport);
}

void DetachProgressWindow() {
    // Hiding comes before the reset below, since HideProgressPanel finds the window through the
    // state.
    if (state().shown) HideProgressPanel();
    ++attachment;
    state() = {};
    VumoUnadvise(&queueReport);
}

void SetProgressTask(const std::string& text) {
    postToGuiThread([text] {
        // The window is looked up when the queued work runs; with none attached by then, the text
        // is dropped.
        if (ProgressWindow* window = state().window; window && window->TaskName)
            window->TaskName->setText(QString::fromStdString(text));
    });
}

void SetProgressAction(const std::string& text) {
    postToGuiThread([text] {
        if (ProgressWindow* window = state().window) setAction(*window, QString::fromStdString(text));
    });
}

std::int32_t ProgressCallback(std::int32_t count, std::int32_t phase) {
    PanelState& panel = state();
    if (!panel.window || count < 0 || !panel.window->PicStatus) return 0;
    ProgressWindow& window = *panel.window;
    switch (phase) {
    case kStart:
        // The flag stays set between transfers, so a second start in the same attachment only
        // resets the total, bar and text.
        if (!panel.shown) {
            ShowProgressPanel();
            panel.shown = true;
        }
        panel.total = count;
        DrawPercentBar(*window.PicStatus, 0);
        setAction(window, recordsText(0, count));
        if (window.TaskName) window.TaskName->repaint();
        break;
    case kProgress:
        // a report without a start, or of an empty transfer, has nothing to measure by
        if (panel.total <= 0) break;
        DrawPercentBar(*window.PicStatus, static_cast<float>(static_cast<double>(count) / panel.total));
        setAction(window, recordsText(count, panel.total));
        break;
    case kEnd:
        // The closing figures come from the start's total; this report's count is not used.
        if (panel.total <= 0) break;
        DrawPercentBar(*window.PicStatus, 1);
        setAction(window, recordsText(panel.total, panel.total));
        break;
    default: break;
    }
    return 0;
}

QString PercentText(float fraction) {
    const float clamped = std::clamp(fraction, 0.0f, 1.0f);
    // Adding 0.5 before the floor rounds halves up: 0.125 gives 12.5, then 13, so "13%".
    const auto percent = static_cast<std::int16_t>(std::floor(clamped * 100.0f + 0.5f));
    return QString::number(percent) + QLatin1Char('%');
}

// Draws the text first and the bar over it, because the bar's raster operation inverts what
// already lies beneath.
void DrawPercentBar(PercentBar& box, float fraction) {
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    QImage& image = box.image();
    // a hidden box has had no resize event yet
    if (image.size() != box.size()) image = QImage(box.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString text = PercentText(f);
    const QFontMetrics metrics(box.font());
    const auto tw = static_cast<std::int16_t>(metrics.horizontalAdvance(text));
    const auto th = static_cast<std::int16_t>(metrics.height());
    // An image 101 wide with text 24 wide gives 50.5 - 12 = 38.5, which rounds to 38.
    const std::int16_t x = toInteger(static_cast<float>(image.width()) / 2 - static_cast<float>(tw) / 2);
    const std::int16_t y = toInteger(static_cast<float>(image.height()) / 2 - static_cast<float>(th) / 2);
    {
        // The block ends the painter before repaint makes paintEvent read the same image.
        QPainter painter(&image);
        painter.setFont(box.font());
        painter.fillRect(QRect(x, y, tw, th), Qt::white);
        painter.setPen(kBarColor);
        painter.drawText(QRect(x, y, tw, th), Qt::AlignLeft | Qt::AlignTop, text);
        // not-XOR: the covered white turns dark blue, the covered dark blue text white
        if (f > 0) {
            // The result is the inverted source XOR the destination. Inverting 000080 gives
            // FFFF7F; with white FFFFFF that yields 000080, and with text 000080 it yields FFFFFF.
            painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
            painter.fillRect(QRectF(0, 0, image.width() * static_cast<double>(f), image.height()), kBarColor);
        }
    }
    box.repaint();
}

void ShowProgressPanel() {
    ProgressWindow* window = state().window;
    if (!window) return;
    // The backdrop is shown and painted before the frame in front of it. The shown flag is left to
    // ProgressCallback.
    for (QWidget* control : {static_cast<QWidget*>(window->BaseButton), static_cast<QWidget*>(window->BaseFrame)}) {
        if (!control) continue;
        control->show();
        control->repaint();
    }
}

void HideProgressPanel() {
    ProgressWindow* window = state().window;
    if (!window) return;
    if (window->BaseButton) window->BaseButton->hide();
    if (window->BaseFrame) window->BaseFrame->hide();
}

}  // namespace tarnwick
