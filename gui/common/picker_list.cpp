/*
 * Runs a listing statement through the engine and collects its names completely before the combo
 * box is touched, so that a read which fails midway leaves the box unchanged.
 */
#include "common/picker_list.h"

#include "common/ado_helpers.h"
#include "common/program_context.h"

#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "zelk/tarnwick.h"

#include <QComboBox>
#include <QStringList>

namespace tarnwick {

std::string CaptionObject(const std::string& caption) {
    const std::string trimmed = automation::Trim(caption);
    const std::size_t blank = trimmed.find(' ');
    return blank == std::string::npos ? trimmed : automation::Trim(trimmed.substr(blank + 1));
}

bool FillPickerList(ProgramContext& context, QWidget* owner, QComboBox& list, std::string selectQuery,
                    const std::string& caption, const std::string& suffix) {
    QStringList names;
    try {
        std::shared_ptr<ado::Recordset> rows = context.engineCall().run(owner, "Reading the list", [&] {
            return context.requireEngine().SQLRead(selectQuery);
        });
        RaiseIfClosed(rows, "The listing statement returned no records.");
        try {
            for (RewindRecordset(*rows); !rows->eof(); rows->moveNext())
                names << QString::fromStdString(rows->fields().item(std::size_t{0}).value().toString());
        } catch (...) {
            // The recordset is closed on the failing path too, before the error goes on to the
            // outer catch, which turns it into False.
            CloseAdoObject(rows);
            throw;
        }
        CloseAdoObject(rows);
    } catch (...) {
        return false;
    }
    // Items already in the box stay; the new names go after them.
    list.addItems(names);
    if (!names.isEmpty()) return true;
    context.userInterface().message("No " + CaptionObject(caption) + suffix);
    return false;
}

}  // namespace tarnwick
