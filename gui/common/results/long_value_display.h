#pragma once
// The value of a result cell that a grid cannot show: a picture cell (a blob cell holding the
// name of its temporary file) scaled into the picture window, and a long text, whole, in the
// long-text window; the result windows have cut long texts in the grid to a marker followed
// by the cell's key in their long-text group. A text beyond the setting "LongTextLimit" is
// offered in the text editor instead.

#include "automation/collection.h"

#include <optional>
#include <string>

class QLabel;

namespace tarnwick {

class DataGrid;
class ProgramContext;

// Above this many characters a text cell (ADO type 200 or 202) counts as long.
inline constexpr std::size_t kLongTextThreshold = 5000;
inline constexpr const char* kTruncatedMarker = "(data is truncated)";

// The cell key that a cut text names after its last marker; none for a text without one.
std::optional<std::string> CutTextKey(const std::string& text);

// Shows field fieldNumber (1-based) of the grid's current row: a picture cell (205) in the
// picture window, a long text (201, 203, or 200/202 above the threshold) in the long-text
// window, the whole text from longTexts when the cell holds the marker. Anything else shows
// nothing; failures are shown.
void ShowLongCellValue(ProgramContext& context, DataGrid& grid, int fieldNumber,
                       const automation::Collection* longTexts);

// LoadPictureInto in the box width x height; a box of 0 takes the image's own size, written
// back to the caller.
void ShowPictureFitted(const std::string& path, QLabel& image, int& width, int& height);

// Loads the picture file into the image at its own size and fits it into the box; a missing
// file or one that is no picture raises.
void LoadPictureInto(QLabel& image, const std::string& path, int width, int height);

// Scales an image larger than the box down into it, keeping its aspect ratio and its place
// (the picture is then stretched); a smaller one keeps its size.
void FitImage(QLabel& image, int width, int height);

}  // namespace tarnwick
