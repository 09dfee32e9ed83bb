#pragma once
// The one progress panel that follows the native library's row transfers. Attaching a panel
// registers a progress callback with the native library; the library calls it on the engine
// thread, and it hands each report (count, phase) to the GUI thread, where the panel shows
// it: phase 1 shows the panel at 0 %, phase 2 moves the bar and the action line ("950 of 1000
// records processed"), phase 3 fills it. The native library reports only transfers of more
// than 500 rows, so a copy of small tables never shows the panel. Every function but the
// callback runs on the GUI thread; SetProgressTask and SetProgressAction also from any other
// thread (they are then queued in order).

#include "core/copyplan/copy_plan.h"

#include <QString>

#include <cstdint>

namespace tarnwick {

class PercentBar;
class ProgressWindow;

void AttachProgressWindow(ProgressWindow& window);
void DetachProgressWindow();
void SetProgressTask(const std::string& text);
void SetProgressAction(const std::string& text);
// The callback's work on the GUI thread; always 0.
std::int32_t ProgressCallback(std::int32_t count, std::int32_t phase);
// The bar filled to the fraction (clamped to 0..1), the percentage in its middle.
void DrawPercentBar(PercentBar& box, float fraction);
// "0%" for 0.004, "1%" for 0.006, "100%" for 0.996.
QString PercentText(float fraction);
void ShowProgressPanel();
void HideProgressPanel();

// The panel attached while it lives (a copy run's span): detached on every way out.
class ProgressAttachment {
public:
    explicit ProgressAttachment(ProgressWindow& window) { AttachProgressWindow(window); }
    ~ProgressAttachment() { DetachProgressWindow(); }
    ProgressAttachment(const ProgressAttachment&) = delete;
    ProgressAttachment& operator=(const ProgressAttachment&) = delete;
};

// The panel's task and action lines as a copy run writes them.
class ProgressPanelLabels : public CopyProgressLabels {
public:
    void SetProgressTask(const std::string& text) override { tarnwick::SetProgressTask(text); }
    void SetProgressAction(const std::string& text) override { tarnwick::SetProgressAction(text); }
};

}  // namespace tarnwick
