#pragma once
// The program's small shared procedures: the job-type words, the engine-log writer, the
// standard tail of error handlers, the program's own errors, and collection, text-box and menu
// helpers that every window uses.

#include "automation/collection.h"
#include "automation/variant.h"
#include "ui/user_interface.h"
#include "zelk/sync_task_bits.h"

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

class QAction;
class QMenu;
class QString;
class QWidget;

namespace zelk {
class ITarnwick;
}

namespace tarnwick {

class ProgramContext;

// The job-type words by index: "COMPARE_DATA", "TRANSFER_DATA", "DELETE_DATA",
// "DELETE_LIKE_DATA", "JOB_BATCH", "RELOCATE_DATA", "VALIDATION", "VALIDATION_UDF".
using JobTypeNames = std::array<std::string, 8>;
void InitJobTypes(JobTypeNames& names);

// The program's version as "major.minor": the major number without leading zeros (nothing for
// 0), the minor one with at least three digits: 1, 7 gives "1.007"; 0, 5 gives ".005".
std::string VersionText(std::int32_t major, std::int32_t minor);

// The line to the engine's log and then to the progress box attached to the engine; both
// results ignored; a text the caller gives up (a long report) reaches the box without a copy.
// Without an engine object it raises error 91.
void WriteLogAndProgress(ProgramContext& context, std::string text);
void WriteLogAndProgress(zelk::ITarnwick& engine, std::string text);

// The program's own errors: number 0x80040100 + code, source "ZELK".
inline constexpr const char* kProgramErrorSource = "ZELK";
[[noreturn]] void RaiseProgramError(std::int16_t code, const std::string& description);

// The text a message box shows for a failure: an engine error's description, else what().
std::string ErrorDescription(const std::exception& error);

// The last statement of a shared procedure's error handler: the error in hand, unchanged.
// Called outside a handler it raises error 5, as VB's Err.Raise with no error does.
[[noreturn]] void ReRaiseLastError();

// Raises "Out of array bounds." (code 0) when index lies outside lower..upper.
void CheckArrayBounds(std::int16_t index, std::int16_t upper, std::int16_t lower);

// True when every bit of the mask is set in the value: the engine's test of task bits.
inline constexpr auto HasAllBits = zelk::HasTaskBits;

bool CollectionHasKey(const automation::Collection& collection, std::string_view key);
// Removes every item, from the last to the first.
void RemoveAllItems(automation::Collection& collection);
// A new collection of the names of the aliases registered with the engine, in their order, each
// under its name as key (the application database's own alias is not registered). Runs as an
// engine call. The batch language's other shared procedures have their homes elsewhere:
// StripWhite is TrimWhitespace (common/helpers/sql_text_helpers.h), IsWhiteChar zelk::isWhitespaceChar.
std::shared_ptr<automation::Collection> AllAliasNames(ProgramContext& context, QWidget* owner);
// The item under the key, or an empty text.
automation::Variant CollectionItemOrEmpty(const automation::Collection& collection, std::string_view key);

// When the text box holds nothing but blanks: shows the prompt and gives true.
bool PromptIfEmpty(ui::UserInterface& userInterface, const QWidget& textBox, const std::string& prompt);

// Gives the control the focus and inserts the text at its caret.
void SendKeysTo(std::string_view text, QWidget& control);

// Adds element "arrayName(n)" of a menu's action array, n being the elements it has: the
// caption as text, the tag as data.
QAction& AddMenuArrayItem(QMenu& menu, const QString& arrayName, const QString& caption, const QString& tag);

}  // namespace tarnwick
