/*
 * Asks the user about results in modal dialogs and shows pictures and long texts in windows. Apart
 * from the row-count dialog, the forms are the context's default instances and keep their state
 * between calls. The save dialog is therefore reset before each question, and the picture loaded
 * through LoadPictureWindow is in the same form that ShowPictureWindow brings up.
 */
#include "app/program_result_dialogs.h"

#include "common/dialogs/dlg_picture.h"
#include "common/dialogs/dlg_row_max.h"
#include "common/dialogs/dlg_save_rst.h"
#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "records/dlg_long_text.h"

namespace tarnwick {

// The row-count dialog loads afresh for every question and is unloaded after it.
std::optional<std::int32_t> ProgramResultDialogs::AskRowCount(QWidget* owner, std::int32_t rowMax) {
    // The frame is preferred as parent; the caller's widget serves only when there is no frame.
    QWidget* parent = context_.frame() ? context_.frame() : owner;
    auto* dialog = new DlgRowMax(context_, parent);
    dialog->RowMax = rowMax;
    dialog->exec();
    // The answer is copied before the dialog is unloaded; a cancelled question gives no value.
    const std::optional<std::int32_t> wanted = dialog->ok ? std::optional(dialog->RowWanted) : std::nullopt;
    Unload(*dialog);
    return wanted;
}

SaveResultChoice ProgramResultDialogs::AskSaveResult(QWidget*) {
    DlgSaveRst& dialog = context_.defaultInstance<DlgSaveRst>();
    dialog.Reset();
    dialog.exec();
    return {dialog.ok, dialog.filename, dialog.supl, dialog.saveAsTable, dialog.tableName};
}

PictureBox ProgramResultDialogs::LoadPictureWindow() {
    DlgPicture& dialog = context_.defaultInstance<DlgPicture>();
    // The caller gets a pointer into the shared form, with the limits turned from twips into
    // pixels.
    return {&dialog.Image1(), twipsToPixels(dialog.imgWidth), twipsToPixels(dialog.imgHeight)};
}

void ProgramResultDialogs::ShowPictureWindow() {
    DlgPicture& dialog = context_.defaultInstance<DlgPicture>();
    dialog.show();
    dialog.raise();
}

void ProgramResultDialogs::ShowLongText(const QString& text) { context_.defaultInstance<DlgLongText>().showText(text); }

}  // namespace tarnwick
