#include "common/results/long_value_display.h"

#include "common/dialogs/result_dialogs.h"
#include "common/framework/program_context.h"
#include "common/helpers/file_helpers.h"
#include "common/helpers/text_boxes.h"
#include "common/results/data_grid.h"
#include "common/results/recordset_utilities.h"
#include "common/system/text_file_viewer.h"

#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "automation/file_errors.h"
#include "automation/vb_text.h"

#include <QImageReader>
#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <new>
#include <optional>

namespace tarnwick {
namespace {

constexpr std::int32_t kInvalidPicture = 481;
constexpr const char* kOverflowFileName = "TempLongText.txt";

// A text cell that the result window cut: the marker and the key of its whole text.
bool isCutText(const std::string& text, const automation::Collection* longTexts) {
    const std::optional<std::string> key = CutTextKey(text);
    return longTexts && key && longTexts->contains(*key);
}

bool isLongText(const ado::Field& field, const automation::Variant& value, const automation::Collection* longTexts) {
    switch (field.type()) {
    case ado::adLongVarChar:
    case ado::adLongVarWChar: return true;
    case ado::adVarChar:
    case ado::adVarWChar: {
        // a text over the threshold is cut to its marker in the grid, and shown whole again
        const std::string text = value.toString();
        return automation::Len(text) > kLongTextThreshold || isCutText(text, longTexts);
    }
    default: return false;
    }
}

// The whole text of a cell the result window cut, from its long-text group.
std::string wholeText(std::string text, const automation::Collection* longTexts) {
    if (!longTexts) return text;
    const std::optional<std::string> key = CutTextKey(text);
    if (!key) return text;
    return longTexts->item(*key).toString();
}

void showPicture(ProgramContext& context, const automation::Variant& value) {
    ResultDialogs& dialogs = resultDialogsOf(context);
    const std::string path = ByteArrayToText(value.toBytes());
    PictureBox box = dialogs.LoadPictureWindow();
    ShowPictureFitted(path, *box.image, box.imgWidth, box.imgHeight);
    dialogs.ShowPictureWindow();
}

// Shows the text whole; when it is too long for the window it is handed back instead.
std::optional<std::string> showText(ProgramContext& context, std::string text) {
    if (static_cast<qint64>(text.size()) > context.settings().longTextLimit()) return text;
    try {
        resultDialogsOf(context).ShowLongText(widgetText(text));
    } catch (const std::bad_alloc&) {
        return text;
    }
    return std::nullopt;
}

std::string overflowFilePath(const ProgramContext& context) {
    const std::string& folder = context.programTempDir();
    return folder.empty() ? kOverflowFileName : folder + "/" + kOverflowFileName;
}

// Offers the text in the text editor, through a file of the temporary folder.
void offerInEditor(ProgramContext& context, const std::string& text) {
    const std::string path = overflowFilePath(context);
    const ui::Answer answer = context.userInterface().question(
        "The field value is too long. It can be saved in a temp\r\nfile " + path +
            " and the file will be shown on\r\nnotePad. Click YES to continue, or NO to exit.",
        {}, ui::Buttons::YesNo);
    if (answer != ui::Answer::Yes) return;
    WriteTextFile(context, path, text);
    OpenInNotepad(context, path);
}

// Shows the cell's value; a text too long to show is handed back.
std::optional<std::string> showCell(ProgramContext& context, ado::Recordset& recordset, int fieldNumber,
                                    const automation::Collection* longTexts) {
    if (recordset.state() != ado::adStateOpen || (recordset.bof() && recordset.eof())) return std::nullopt;
    if (fieldNumber < 1 || static_cast<std::size_t>(fieldNumber) > recordset.fields().count()) return std::nullopt;
    const ado::Field& field = recordset.fields()[static_cast<std::size_t>(fieldNumber - 1)];
    const automation::Variant value = field.value();
    if (value.isNull()) return std::nullopt;
    if (field.type() == ado::adLongVarBinary) {
        showPicture(context, value);
        return std::nullopt;
    }
    if (!isLongText(field, value, longTexts)) return std::nullopt;
    return showText(context, wholeText(value.toString(), longTexts));
}

}  // namespace

std::optional<std::string> CutTextKey(const std::string& text) {
    const std::size_t marker = text.rfind(kTruncatedMarker);
    if (marker == std::string::npos) return std::nullopt;
    return text.substr(marker + std::string_view(kTruncatedMarker).size());
}

void ShowLongCellValue(ProgramContext& context, DataGrid& grid, int fieldNumber,
                       const automation::Collection* longTexts) {
    const std::shared_ptr<ado::Recordset> recordset = grid.dataSource();
    if (!recordset) return;
    try {
        if (std::optional<std::string> tooLong = showCell(context, *recordset, fieldNumber, longTexts))
            offerInEditor(context, *tooLong);
    } catch (const std::bad_alloc&) {
        context.userInterface().message(automation::fileErrorDescription(automation::vb_error::kOutOfMemory));
    } catch (const automation::EngineError& error) {
        context.userInterface().message(error.description());
    } catch (const std::exception& error) {
        context.userInterface().message(error.what());
    }
}

void ShowPictureFitted(const std::string& path, QLabel& image, int& width, int& height) {
    if (width == 0 || height == 0) {
        width = image.width();
        height = image.height();
    }
    LoadPictureInto(image, path, width, height);
}

void LoadPictureInto(QLabel& image, const std::string& path, int width, int height) {
    image.hide();
    image.setScaledContents(false);
    // the kind the first bytes tell is named to the reader: left to find it, the reader asks
    // every image plugin installed, each loaded for it, which can take seconds the first time
    const std::string kind = DetectImageType(path);
    QImageReader reader(QString::fromStdString(path),
                        kind == "others" ? QByteArray() : QByteArray::fromStdString(kind == "jpg" ? "jpeg" : kind));
    const QImage picture = reader.read();
    if (picture.isNull()) {
        if (reader.error() == QImageReader::FileNotFoundError)
            throw automation::EngineError(automation::vb_error::kFileNotFound, automation::kRuntimeSource,
                                          "File not found: " + path);
        throw automation::EngineError(kInvalidPicture, automation::kRuntimeSource, "Invalid picture: " + path);
    }
    image.setPixmap(QPixmap::fromImage(picture));
    image.resize(picture.size());
    FitImage(image, width, height);
    image.show();
}

void FitImage(QLabel& image, int width, int height) {
    const int h = image.height();
    const int w = image.width();
    if (height >= h && width >= w) {
        image.setScaledContents(false);
        return;
    }
    const double ratio = std::max(static_cast<double>(h) / height, static_cast<double>(w) / width);
    image.resize(qRound(w / ratio), qRound(h / ratio));
    image.setScaledContents(true);
}

}  // namespace tarnwick
