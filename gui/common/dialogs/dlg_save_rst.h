#pragma once
// "Save Recordset": where a result is saved, one tab per kind of target (HTML, XML, delimited
// and fixed text, workbook, table). OK reads the current tab into the public fields; the caller
// hands them to the engine's file or table export (the file's extension chooses the format).
// The caller empties the boxes with Reset before each use; the current tab is kept.

#include "common/framework/dialog_form.h"

class QLineEdit;
class QTabWidget;

namespace tarnwick {

class DlgSaveRst : public DialogForm {
public:
    DlgSaveRst(ProgramContext& context, QWidget* parent);

    // --- public fields, written by OK
    std::string filename;   // the target file, trimmed
    std::string supl;       // the option text of the chosen tab
    std::string tableName;  // "[alias].table" (TABLE tab only)
    bool saveAsTable = false;

    // Empties every text box, the delimiter boxes included.
    void Reset();

    QTabWidget& SSTab1() const { return *SSTab1_; }

    void accept() override;

private:
    QLineEdit& addBox(QWidget& page, const char* name, const QString& text = {});
    QWidget& addPage(const QString& caption);
    void addFileRow(QWidget& page, int row, const QString& label, QLineEdit& box, const char* browseName,
                    const char* filter);
    void addRow(QWidget& page, int row, const QString& label, QLineEdit& box);
    QString box(const char* name) const;
    // Reads the current tab; false when the dialog is to stay open.
    bool readCurrentTab();

    QTabWidget* SSTab1_;
};

// The record delimiter of the "TEXT(Free)" tab as the export reads it: "(new line)" is CR LF.
std::string RecordDelimiterOption(const std::string& typed);

}  // namespace tarnwick
