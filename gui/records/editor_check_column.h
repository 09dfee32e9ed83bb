#pragma once
// The check column of the record editor's field grid, shown while "Define Restriction" is on:
// a checked row's field joins the statement's restriction. Its pictures ("checkOn" and
// "checkOff") are the style's own check box; the checks stay with their rows while the column
// is hidden.

#include <QPixmap>

#include <cstdint>
#include <vector>

class QTableWidget;
class QWidget;

namespace tarnwick {

class EditorCheckColumn {
public:
    // The pictures drawn in the window's style.
    EditorCheckColumn(QTableWidget& grid, const QWidget& window);

    bool ShowCheck = false;

    // The grid's columns laid out, the check column shown or not.
    void MySetColumnWidth();
    // The check column shown or hidden after "Define Restriction" changed, its checks kept.
    void MySetW1_W2();
    // The current row's check switched.
    void SwitchGridCheck();
    // The pictures let go of when the editor releases its objects.
    void release();

private:
    QTableWidget& grid_;
    QPixmap CheckOnImg;
    QPixmap CheckOffImg;
    std::vector<std::int16_t> rowChecks_;
    float ValueColWidth = 0;
};

}  // namespace tarnwick
