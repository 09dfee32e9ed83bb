// Recordsets saved to files: the form by the file's kind, the options from the Supplement.

#include "export/recordset_export.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "export/export_options.h"
#include "export/export_values.h"
#include "export/markup_exports.h"
#include "export/text_exports.h"
#include "facade/alias_registry.h"
#include "facade/engine_shared.h"
#include "facade/tarnwick.h"
#include "system/file_replacement.h"
#include "system/path_parts.h"
#include "zelk/engine_errors.h"
#include "zelk/user_interface.h"

#include <filesystem>

namespace zelk {
namespace {

// A relative stylesheet path names a file beside the XML file.
std::string besideFile(const std::string& file, const std::string& other) {
    if (other.empty() || other.front() == '/') return other;
    return FolderPrefixOf(file) + other;
}

// A workbook path or sheet name stands inside "[...;DATABASE=...;].[...]": text that would
// end that reference early could make it name something else.
void requireReferenceText(const std::string& text, const char* what) {
    if (text.find_first_of("[];") != std::string::npos)
        RaiseTextError(std::string("The ") + what + " \"" + text + "\" cannot hold \"[\", \"]\" or \";\".");
}

}  // namespace

bool RecordsetExport::SaveRecordsetToFile(std::shared_ptr<ado::Recordset>& rst, const std::string& filename,
                                          const std::string& Supplement) {
    if (!rst) RaiseEngineError(3, "SaveRecordsetToFile: no recordset");
    MoveToFirstRow(*rst);
    const std::string kind = ExportFileKind(filename);
    if (kind == "xml") {
        const bool saved = SaveAsXml(*rst, filename);
        const std::string stylesheet = GetSupplementOption(Supplement, "xsl");
        if (stylesheet.empty()) return saved;
        return SaveXslStylesheet(*rst, besideFile(filename, stylesheet));
    }
    if (kind == "xsl" || kind == "sxl") return SaveXslStylesheet(*rst, filename);
    if (kind == "html" || kind == "htm") {
        std::string caption = GetSupplementOption(Supplement, "table", "tableName");
        return SaveAsHtml(*rst, filename, caption);
    }
    if (kind == "txt") {
        if (automation::equalsNoCase(GetSupplementOption(Supplement, "format", "fmt"), "fixed"))
            return SaveAsFixedText(*rst, filename);
        return SaveAsDelimitedText(*rst, filename, ReadTextDelimiters(Supplement));
    }
    if (kind == "xls") {
        // Workbooks are written in the .xlsx format only; it never goes under another's name.
        ShowMessage("The workbook " + filename +
                    " cannot be written: results are saved as .xlsx workbooks; give the file the extension .xlsx.");
        return false;
    }
    if (kind == "xlsx") return SaveAsExcelSheet(*rst, filename, ReadSheetName(Supplement));
    ShowMessage(kind + " file not supported yet");
    return false;
}

bool RecordsetExport::SaveAsExcelSheet(ado::Recordset& rst, const std::string& workbook, std::string sheet) {
    const std::string table = engine_.NewTempTableName();
    try {
        std::string errmsg;
        if (!saveToTable(rst, std::string("[") + kBuiltInAliasName + "]." + table, errmsg)) {
            ShowMessage(errmsg);
            return false;
        }
        sheet = automation::Trim(sheet);
        if (!sheet.empty() && sheet.back() == '$') sheet.pop_back();
        requireReferenceText(workbook, "workbook");
        requireReferenceText(sheet, "sheet name");
        // An existing workbook gains the sheet on a copy that replaces it whole once written.
        FileReplacement file(workbook);
        const bool existing = PathTaken(workbook);
        if (existing) std::filesystem::copy_file(workbook, file.stagedPath());
        engine_.Shared().AppDbConnection()->execute(
            "select * into [Excel 5.0;DATABASE=" + file.stagedPath() + ";].[" + sheet + "] from " + table, nullptr,
            ado::adExecuteNoRecords);
        if (existing) file.replaceExisting();
        else if (!file.placeNew()) RaiseTextError("The workbook " + workbook + " was made by another program meanwhile.");
        dropApplicationTable(table);
        return true;
    } catch (...) {
        ShowMessage("The recordset cannot be saved to the workbook " + workbook + ":\r\n" + CurrentErrorDescription());
        dropApplicationTable(table);
        return false;
    }
}

}  // namespace zelk
