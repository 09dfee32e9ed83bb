// A recordset saved as a sheet of an .xlsx workbook, its rows written as they are read.

#include "export/recordset_export.h"

#include "ado/data_type.h"
#include "ado/recordset.h"
#include "ado/value_text.h"
#include "automation/vb_text.h"
#include "base/engine_services.h"
#include "export/export_values.h"
#include "jet/error.h"
#include "jet/worksheet_writer.h"
#include "system/file_replacement.h"
#include "zelk/engine_errors.h"

#include <filesystem>

namespace zelk {
namespace {

using automation::VarType;

// The columns stand in field order, since writeRows addresses cells by field index. The date mark
// comes from the field's type, before any value is read.
std::vector<jet::SheetColumn> sheetColumns(ado::Recordset& rst) {
    std::vector<jet::SheetColumn> columns;
    for (auto& field : rst.fields()) columns.push_back({field.name(), ado::isDateType(field.type())});
    return columns;
}

// Numbers and truth values (1 and 0) as numbers, dates as dates, texts as texts; a workbook
// has no cell for binary values.
void putCell(jet::WorksheetWriter& sheet, std::size_t column, const automation::Variant& value) {
    switch (value.type()) {
    case VarType::Null:
    // Nothing is put, so the cell stays blank; later values keep their place because each is put
    // by its column number.
    case VarType::Empty: return;
    // Automation counts True as -1, so the 1 is chosen here and not left to a numeric conversion.
    case VarType::Boolean: return sheet.putNumber(column, value.toBool() ? 1 : 0);
    case VarType::Date: return sheet.putDate(column, value.toDate());
    case VarType::String: return sheet.putText(column, *value.stringValue());
    // One such value ends the whole save before the staged file is put in place. A Null in a
    // binary field does not come here, as the value's own type is tested.
    case VarType::ByteArray: throw jet::Error("binary values cannot be written into a workbook");
    default:
        if (value.isNumberKind()) return sheet.putNumber(column, value.toDouble());
        return sheet.putText(column, ado::displayText(value));
    }
}

void writeRows(ado::Recordset& rst, jet::WorksheetWriter& sheet) {
    auto& fields = rst.fields();
    for (MoveToFirstRow(rst); !rst.eof(); rst.moveNext()) {
        sheet.startRow();
        for (std::size_t i = 0; i < fields.count(); ++i) putCell(sheet, i, fields.item(i).value());
    }
}

}  // namespace

bool RecordsetExport::SaveAsExcelSheet(ado::Recordset& rst, const std::string& workbook, std::string sheet) {
    try {
        sheet = automation::Trim(sheet);
        // The name may come in the form Jet uses for sheets: "Sales$" becomes "Sales". Trimming
        // first lets the mark be found before trailing blanks too.
        if (!sheet.empty() && sheet.back() == '$') sheet.pop_back();
        const auto rows = rst.recordCount();
        // ADO gives -1 for a count that the cursor cannot tell. The signed comparison lets it
        // pass, so this is an early refusal and no proof that the rows fit.
        if (rows > static_cast<std::int64_t>(jet::WorksheetWriter::kMaxRows))
            RaiseTextError("The recordset has " + std::to_string(rows) + " rows; a sheet holds at most " +
                           std::to_string(jet::WorksheetWriter::kMaxRows) + " beside its header row.");
        // An existing workbook gains the sheet on a copy that replaces it whole once written.
        FileReplacement file(workbook);
        // Asked once, as the copy, the writer's target and the final placing must all follow the
        // same answer.
        const bool existing = PathTaken(workbook);
        // copy_file fails when its destination exists, so the copy must be made before anything is
        // written to the staged path.
        if (existing) std::filesystem::copy_file(workbook, file.stagedPath());
        jet::WorksheetWriter writer(
            file.stagedPath(), sheet, sheetColumns(rst),
            existing ? jet::WorksheetWriter::Target::ExistingWorkbook : jet::WorksheetWriter::Target::NewWorkbook);
        writeRows(rst, writer);
        // The workbook must be finished before it is placed under its own name.
        writer.finish();
        // A workbook that was absent at the start is placed only as a new file: one that has
        // appeared since is reported and not overwritten.
        if (existing)
            file.replaceExisting();
        else if (!file.placeNew())
            RaiseTextError("The workbook " + workbook + " was made by another program meanwhile.");
        return true;
    } catch (const std::exception&) {
        engine_.ShowMessage("The recordset cannot be saved to the workbook " + workbook + ":\r\n" +
                            CurrentErrorDescription());
        return false;
    }
}

}  // namespace zelk
