#pragma once
// The caption of a result that is no plain query result (a compilation error, the information
// view of a database object) in a query window's status bar: the panel "ResCount" gets the
// caption, the panel "RowCount" the record count of the recordset that the window's grid
// shows. The window offers the status bar "StatusBar1" with those panels (labels named by their
// keys) and the grid "DataGridQuery".

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <string>

namespace ado {
class Recordset;
}

namespace tarnwick {

class StatusWriter {
public:
    // Binds the writer to the window and empties both words.
    void Init(QWidget* window);
    // The object and property words of the next WriteIf.
    void Setup(const std::string& objectWord, const std::string& propertyWord);
    void Reset();
    // Writes the title, or else "object property", into "ResCount" and the grid's record count
    // into "RowCount". With neither title nor words it writes nothing; without a window neither.
    // A window that lacks the status bar, a panel or the grid raises.
    void WriteIf(const std::string& title);
    // The record count of an open recordset; 0 for a closed one.
    std::int32_t GetRecordCount(const ado::Recordset& recordset) const;

private:
    QPointer<QWidget> window_;
    std::string objectWord_;
    std::string propertyWord_;
};

}  // namespace tarnwick
