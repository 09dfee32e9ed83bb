// Recordsets saved to files: the form by the file's kind, the options from the Supplement.

#include "export/recordset_export.h"

#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "base/engine_services.h"
#include "export/export_options.h"
#include "export/export_values.h"
#include "export/markup_exports.h"
#include "export/text_exports.h"
#include "system/path_parts.h"
#include "zelk/engine_errors.h"

namespace zelk {
namespace {

// A relative stylesheet path names a file beside the XML file.
std::string besideFile(const std::string& file, const std::string& other) {
    if (other.empty() || other.front() == '/') return other;
    return FolderPrefixOf(file) + other;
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
        engine_.ShowMessage(
            "The workbook " + filename +
            " cannot be written: results are saved as .xlsx workbooks; give the file the extension .xlsx.");
        return false;
    }
    if (kind == "xlsx") return SaveAsExcelSheet(*rst, filename, ReadSheetName(Supplement));
    engine_.ShowMessage(kind + " file not supported yet");
    return false;
}

}  // namespace zelk
