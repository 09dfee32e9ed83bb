/*
 * Writes a recordset as delimited or fixed-width text. Both forms write through a FileReplacement
 * and put it in place only after the last row, so a failure among the rows leaves the old file;
 * the schema.ini section follows once the text file stands. The delimited form reads the rows once
 * and lets DelimitedValues decide on quotes. The fixed form reads them twice, first to measure and
 * then to write, so the recordset must be able to return to its first row.
 */
#include "export/text_exports.h"

#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "export/export_values.h"
#include "export/schema_ini.h"
#include "system/file_replacement.h"
#include "zelk/engine_errors.h"

#include "jet/text_file_format.h"

#include <cstdint>
#include <vector>

namespace zelk {
namespace {

constexpr char kQuote = '"';

class DelimitedValues {
public:
    explicit DelimitedValues(const TextDelimiters& delimiters) : delimiters_(delimiters) {
        if (delimiters.field.find(kQuote) != std::string::npos || delimiters.record.find(kQuote) != std::string::npos)
            RaiseTextError("The double quote cannot separate the fields or records of a text file: it quotes values.");
    }

    // Whether the value is a text matters only when it is empty; otherwise its characters alone
    // decide on the quotes.
    void append(std::string& out, std::string_view text, bool isText) const {
        if (!needsQuotes(text, isText)) {
            out += text;
            return;
        }
        jet::appendQuoted(out, text, kQuote);
    }

private:
    bool needsQuotes(std::string_view text, bool isText) const {
        // An empty text is quoted so that it reads back as a text, not as Null.
        if (text.empty()) return isText;
        // The jet test is given just the first character of the field delimiter, so longer
        // delimiters are searched for whole. The field delimiter must not be empty, as front()
        // needs a character.
        return jet::needsQuotes(text, delimiters_.field.front(), kQuote) ||
               text.find(delimiters_.field) != std::string_view::npos ||
               text.find(delimiters_.record) != std::string_view::npos;
    }

    // Held by reference: the delimiters must outlive this object.
    const TextDelimiters& delimiters_;
};

void appendHeader(std::string& out, ado::Recordset& rst, const DelimitedValues& values, const std::string& fd) {
    auto& fields = rst.fields();
    for (std::size_t i = 0; i < fields.count(); ++i) {
        if (i) out += fd;
        values.append(out, fields.item(i).name(), true);
    }
}

// Used for measuring and for writing alike, so that a width fits the very text it was taken from.
std::string trimmedText(const automation::Variant& value) { return automation::Trim(ExportText(value)); }

// The width of each field: its longest value as trimmed text, plus one.
std::vector<std::int32_t> fixedWidths(ado::Recordset& rst) {
    auto& fields = rst.fields();
    // Starting at 1 gives a column without rows, or with empty values only, a width that is not
    // zero.
    std::vector<std::int32_t> widths(fields.count(), 1);
    for (MoveToFirstRow(rst); !rst.eof(); rst.moveNext()) {
        for (std::size_t i = 0; i < fields.count(); ++i) {
            const std::string text = trimmedText(fields.item(i).value());
            // Checked in the measuring pass, before SaveAsFixedText opens its replacement file.
            if (text.find_first_of("\r\n") != std::string::npos)
                RaiseTextError("The value of " + fields.item(i).name() + " in row " +
                               std::to_string(rst.absolutePosition()) +
                               " holds a line break, which a fixed-width text file cannot hold.");
            // A longest value of 4 characters gives width 5, which keeps at least one blank before
            // every value.
            widths[i] = std::max(widths[i], static_cast<std::int32_t>(automation::Len(text)) + 1);
        }
    }
    return widths;
}

}  // namespace

bool SaveAsDelimitedText(ado::Recordset& rst, const std::string& path, const TextDelimiters& delimiters) {
    const DelimitedValues values(delimiters);
    FileReplacement file(path);
    std::string out;
    appendHeader(out, rst, values, delimiters.field);
    out += automation::vbCrLf;
    file.write(out);
    auto& fields = rst.fields();
    const std::size_t count = fields.count();
    std::string text;
    for (MoveToFirstRow(rst); !rst.eof(); rst.moveNext()) {
        out.clear();
        for (std::size_t i = 0; i < count; ++i) {
            if (i) out += delimiters.field;
            const automation::Variant value = fields.item(i).value();
            // Null writes nothing between its delimiters, while an empty text goes on to be
            // quoted: with commas, the row Null, empty text, 5 becomes ,"",5.
            if (value.isNull()) continue;
            text.clear();
            AppendExportText(text, value);
            values.append(out, text, value.isString());
        }
        out += delimiters.record;
        file.write(out);
    }
    // The file ends with a line break; with CR LF between records the last record has it.
    if (delimiters.record != automation::vbCrLf) file.write(automation::vbCrLf);
    file.replaceExisting();
    // The widths stay empty because a delimited section takes the fields' defined sizes.
    if (delimiters.areDefault()) WriteSchemaIni(rst, path, false, {});
    return true;
}

bool SaveAsFixedText(ado::Recordset& rst, const std::string& path) {
    const std::vector<std::int32_t> widths = fixedWidths(rst);
    FileReplacement file(path);
    auto& fields = rst.fields();
    std::string out;
    bool first = true;
    for (MoveToFirstRow(rst); !rst.eof(); rst.moveNext()) {
        out.clear();
        // The break goes before each row but the first, so the file does not end with one, and a
        // recordset without rows gives an empty file.
        if (!first) out += automation::vbCrLf;
        first = false;
        for (std::size_t i = 0; i < fields.count(); ++i) {
            const std::string text = trimmedText(fields.item(i).value());
            // In a column of width 5 the value 12 gets 5 - 2 = 3 blanks before it. The subtraction
            // is unsigned, so both passes must meet the same rows: no text may be longer than its
            // measured width.
            out.append(static_cast<std::size_t>(widths[i]) - automation::Len(text), ' ');
            out += text;
        }
        file.write(out);
    }
    file.replaceExisting();
    WriteSchemaIni(rst, path, true, widths);
    return true;
}

}  // namespace zelk
