/*
 * Writes a caption and a row count into two labels of a window's status bar, looking the controls
 * up by object name at each write instead of keeping pointers to them. Init binds the window and
 * must come first; Setup leaves two words that WriteIf joins into a caption when it gets no title.
 * The words stay until the next Setup, Reset or Init.
 */
#include "common/results/status_writer.h"

#include "common/results/data_grid.h"

#include "automation/engine_error.h"

#include <QLabel>
#include <QStatusBar>

namespace tarnwick {
namespace {

// The errors of a missing control or panel, numbered as VB and the status bar raise them.
constexpr std::int32_t kMemberNotFound = 438;
constexpr std::int32_t kElementNotFound = 35601;

// findChild searches all descendants and matches type as well as name, so a child of another type
// counts as missing.
template <typename T>
T& requireChild(const QObject& parent, const char* name, std::int32_t number, const char* description) {
    auto* child = parent.findChild<T*>(QLatin1String(name));
    if (!child) throw automation::EngineError(number, "StatusWriter", std::string(description) + ": " + name);
    return *child;
}

QLabel& panel(const QStatusBar& statusBar, const char* key) {
    return requireChild<QLabel>(statusBar, key, kElementNotFound, "Element not found");
}

}  // namespace

void StatusWriter::Init(QWidget* window) {
    window_ = window;
    Reset();
}

void StatusWriter::Setup(const std::string& objectWord, const std::string& propertyWord) {
    objectWord_ = objectWord;
    propertyWord_ = propertyWord;
}

void StatusWriter::Reset() { Setup({}, {}); }

void StatusWriter::WriteIf(const std::string& title) {
    // The QPointer turns null when the window is destroyed, so a late call ends here.
    if (!window_) return;
    std::string caption = title;
    if (caption.empty()) {
        if (objectWord_.empty()) return;
        caption = objectWord_ + " " + propertyWord_;
    }
    const char* missing = "Object doesn't support this property or method";
    // Status bar and grid are both found before any label changes, so a window lacking either
    // raises with its panels untouched.
    auto& statusBar = requireChild<QStatusBar>(*window_, "StatusBar1", kMemberNotFound, missing);
    auto& grid = requireChild<DataGrid>(*window_, "DataGridQuery", kMemberNotFound, missing);
    panel(statusBar, "ResCount").setText(QString::fromStdString(caption));
    const auto& recordset = grid.dataSource();
    // Stays empty for a hidden or unbound grid, which wipes the count of an earlier result.
    QString rowCount;
    if (grid.isVisibleTo(window_) && recordset)
        rowCount = QStringLiteral("Record Count: %1").arg(GetRecordCount(*recordset));
    panel(statusBar, "RowCount").setText(rowCount);
}

std::int32_t StatusWriter::GetRecordCount(const ado::Recordset& recordset) const {
    if (recordset.state() == ado::adStateClosed) return 0;
    return static_cast<std::int32_t>(recordset.recordCount());
}

}  // namespace tarnwick
