#include "common/system/text_file_viewer.h"

#include "common/dialogs/result_dialogs.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/helpers/file_helpers.h"
#include "common/helpers/text_boxes.h"
#include "common/system/shell_commands.h"

#include "ui/user_interface.h"

#include <QtGlobal>

#include <filesystem>
#include <system_error>

namespace tarnwick {
namespace {

// The program's own window for a file that no program shows: the whole text, or the reason
// why it cannot be shown. It may run after the caller has returned, when the program that was
// started ends with a failure: the context's watcher calls it only while the context lives.
void showInProgram(ProgramContext& context, const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return context.userInterface().message("Cannot show " + path + ": " + error.message());
    ResultDialogs* dialogs = context.resultDialogs();
    if (!dialogs || static_cast<qint64>(size) > context.settings().longTextLimit())
        return context.userInterface().message(NoProgramMessage({path, path, "text/plain"}));
    try {
        dialogs->ShowLongText(widgetText(ReadTextFile(path)));
    } catch (const std::exception& failure) {
        context.userInterface().message("Cannot show " + path + ": " + ErrorDescription(failure));
    }
}

}  // namespace

void OpenInNotepad(ProgramContext& context, const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return context.userInterface().message("Cannot show " + path + ": the file does not exist.");
    ProgramContext* program = &context;
    if (!OpenWithAppPathProgramThen(context.watchedPrograms(), "Notepad.exe", path,
                                    [program, path] { showInProgram(*program, path); }))
        showInProgram(context, path);
}

}  // namespace tarnwick
