/*
 * Runs the edit commands on the control that has the focus within a form. EditCopy empties the
 * clipboard and copyControl refills it according to the Kind that kindOf finds. Grids go through
 * copyGrid, which either builds fixed-width text in memory or has the engine write a temporary
 * file that is read back. EditCut copies through EditCopy before it changes the box, and
 * exceptions from copying end as messages in EditCopy.
 */
#include "common/framework/clipboard_commands.h"

#include "common/framework/program_context.h"
#include "common/helpers/file_helpers.h"
#include "common/helpers/text_boxes.h"
#include "common/results/data_grid.h"
#include "common/results/fixed_width_text.h"
#include "common/results/recordset_utilities.h"
#include "common/system/browser_automation.h"

#include "automation/engine_error.h"
#include "zelk/tarnwick.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>

namespace tarnwick {
namespace {

enum class Kind { TextBox, ComboBox, Picture, ListBox, ResultGrid, Other };

// In an editable combo box the focus lies in the inner line edit, whose parent is the combo box. A
// line edit with another parent, or with none, gives null.
QComboBox* comboOf(QWidget& control) {
    if (auto* combo = qobject_cast<QComboBox*>(&control)) return combo;
    if (qobject_cast<QLineEdit*>(&control)) return qobject_cast<QComboBox*>(control.parentWidget());
    return nullptr;
}

// The combo box test has to come before the text box test, or the line edit inside a combo box
// could pass for a text box and be open to Cut and Paste. A label counts as a picture only while
// it holds a pixmap.
Kind kindOf(QWidget* control) {
    if (!control) return Kind::Other;
    if (comboOf(*control)) return Kind::ComboBox;
    if (isTextBox(*control)) return Kind::TextBox;
    if (auto* label = qobject_cast<QLabel*>(control); label && !label->pixmap().isNull()) return Kind::Picture;
    if (qobject_cast<QListView*>(control)) return Kind::ListBox;
    if (dynamic_cast<DataGrid*>(control)) return Kind::ResultGrid;
    return Kind::Other;
}

// Qt remembers the focus child of each window, so this finds the control even while another window
// is active.
QWidget* activeControl(QWidget& form) { return form.focusWidget(); }

QClipboard& clipboard() { return *QGuiApplication::clipboard(); }

// The filter is a variant, and a value that is not a string is treated as no filter.
std::string filterOf(const ado::Recordset& recordset) {
    const automation::Variant filter = recordset.filter();
    return filter.isString() ? *filter.stringValue() : std::string();
}

// The grid's rows saved by the engine into a private temporary folder, then put on the clipboard.
void copyThroughEngineFile(ProgramContext& context, DataGrid& grid, const std::string& filter, bool html) {
    const QString base = QString::fromStdString(context.programTempDir());
    // Qt replaces the X's with characters that make the folder's name unique, and removes the
    // folder with its contents when this object goes out of scope. The file therefore has to be
    // read before the function returns.
    QTemporaryDir folder((base.isEmpty() ? QDir::tempPath() : base) + QStringLiteral("/clipboard-XXXXXX"));
    if (!folder.isValid())
        throw automation::EngineError(automation::vb_error::kPathFileAccessError, kProgramErrorSource,
                                      folder.errorString().toStdString());
    const std::string file =
        folder.filePath(html ? QStringLiteral("ClipbrdRst.html") : QStringLiteral("ClipbrdRst.txt")).toStdString();
    std::shared_ptr<ado::Recordset> copy = CopyGridResult(grid, filter);
    zelk::ITarnwick& engine = *context.engine();
    const bool saved = context.engineCall().run(grid.window(), "Copying the result",
                                                [&] { return engine.SaveRecordsetToFile(copy, file, {}); });
    // The clipboard then stays empty, as EditCopy left it.
    if (!saved) return;
    if (html)
        CopyHtmlToClipboard(context.userInterface(), file);
    else
        clipboard().setText(QString::fromStdString(ReadTextFile(file)));
}

void copyGrid(ProgramContext& context, DataGrid& grid) {
    const std::shared_ptr<ado::Recordset> shown = grid.dataSource();
    if (!shown) return;
    const std::string filter = filterOf(*shown);
    // The names are compared exactly, letter case included; a format other than these three copies
    // nothing.
    const std::string& format = context.copyFormat();
    if (format == "FixedText") {
        clipboard().setText(QString::fromStdString(RecordsetToFixedText(*CopyGridResult(grid, filter))));
    } else if (format == "Text" || format == "HTML") {
        copyThroughEngineFile(context, grid, filter, format == "HTML");
    }
}

void copyControl(ProgramContext& context, QWidget& control) {
    switch (kindOf(&control)) {
    case Kind::TextBox: {
        const QString selected = selectedText(control);
        // Without a selection the whole text is copied.
        clipboard().setText(selected.isEmpty() ? textBoxText(control) : selected);
        break;
    }
    case Kind::ComboBox: clipboard().setText(comboOf(control)->currentText()); break;
    case Kind::Picture: clipboard().setPixmap(qobject_cast<QLabel*>(&control)->pixmap()); break;
    case Kind::ListBox: {
        // kindOf has already found a QListView here, which is a QAbstractItemView, so the static
        // cast holds. With no current entry the index is invalid and yields an empty text.
        const auto& list = static_cast<QAbstractItemView&>(control);
        clipboard().setText(list.currentIndex().data().toString());
        break;
    }
    case Kind::ResultGrid: copyGrid(context, static_cast<DataGrid&>(control)); break;
    case Kind::Other: break;
    }
}

}  // namespace

void EditCopy(ProgramContext& context, QWidget& form) {
    // Emptied before anything else, so that after a failed copy a paste cannot bring back older
    // content as if it were the new.
    clipboard().clear();
    QWidget* control = activeControl(form);
    if (!control) return;
    try {
        copyControl(context, *control);
    } catch (const automation::EngineError& error) {
        context.userInterface().message(error.description());
    } catch (const std::exception& error) {
        context.userInterface().message(error.what());
    }
}

void EditCut(ProgramContext& context, QWidget& form) {
    QWidget* control = activeControl(form);
    // kindOf takes null as well and answers Other, so a form without a focused control stops here.
    if (kindOf(control) != Kind::TextBox) return;
    EditCopy(context, form);
    insertAtCaret(*control, {});
}

void EditPaste(QWidget& form) {
    QWidget* control = activeControl(form);
    if (kindOf(control) != Kind::TextBox) return;
    insertAtCaret(*control, clipboard().text());
}

}  // namespace tarnwick
