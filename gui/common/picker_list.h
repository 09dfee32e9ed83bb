#pragma once
// What the pickers DlgGetItem and DlgDelete share: their list of names, read through the
// engine from the caller's listing statement.

#include <string>

class QComboBox;
class QWidget;

namespace tarnwick {

class ProgramContext;

// Adds the first field of every row of the listing statement (ITarnwick.SQLRead) to the list,
// in order. True when there was a row. With none, shows "No " + the caption's object + suffix
// and gives False; any error (a Null name included) gives False without a message.
bool FillPickerList(ProgramContext& context, QWidget* owner, QComboBox& list, std::string selectQuery,
                    const std::string& caption, const std::string& suffix);

// The object a caption names: the trimmed caption, or, when it holds a blank, the trimmed text
// after its first blank ("View Task Result" gives "Task Result").
std::string CaptionObject(const std::string& caption);

}  // namespace tarnwick
