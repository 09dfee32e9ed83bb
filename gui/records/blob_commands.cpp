#include "records/blob_commands.h"

#include "core/records/blob_launch.h"
#include "core/records/result_helpers.h"
#include "records/blob_column_choice.h"
#include "records/dlg_blob_file2.h"
#include "records/dlg_blob_view.h"

#include "common/framework/hour_glass_on2.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/helpers/file_checks.h"
#include "common/helpers/file_helpers.h"
#include "common/system/shell_commands.h"
#include "core/copyplan/copy_plan.h"

#include "automation/vb_text.h"
#include "vumo/vumo.h"
#include "zelk/tarnwick.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>

namespace tarnwick {
namespace {

constexpr const char* kTempFileStem = "ZelkBlobTemp";
constexpr std::size_t kNativeMessageRoom = 256;

using Transfer = bool (zelk::ITarnwick::*)(const std::string&, const std::string&);

// The dialog's choice and file as OK found them.
struct FileTransfer {
    BlobChoice choice;
    std::string file;
};

// Transfers the choice from the dialog's OK, with the dialog as the owner of the engine's
// progress window; true when it was done. The dialog stays open after a transfer that was
// not done.
using TransferAttempt = std::function<bool(QWidget& owner, const FileTransfer& transfer)>;

void runFileTransferDialog(ProgramContext& context, const char* caption, const TransferAttempt& attempt) {
    DlgBlobFile2 dialog(context, context.frame());
    dialog.setWindowTitle(caption);
    dialog.Init();
    dialog.setTransfer([&] {
        return attempt(dialog, FileTransfer{dialog.choice(), automation::Trim(dialog.fileName())});
    });
    dialog.exec();
}

std::string rowsText(std::int64_t rows) { return std::to_string(rows) + (rows == 1 ? " row" : " rows"); }

// The statement and the file handed to the engine as one call, once the rows that the
// condition selects are counted: the user is told how many rows the transfer touched, and that
// none were when the condition selects none (then the engine is not called). A transfer that
// the engine reports as failed has shown its own message. True when the value was moved.
bool transferBlob(ProgramContext& context, QWidget& owner, const FileTransfer& transfer, const std::string& statement,
                  Transfer direction) {
    HourGlassOn2 busy(context.screenPointer());
    busy.SetForm(context.frame(), nullptr);
    const bool loading = direction == &zelk::ITarnwick::FileToBlob;
    const BlobChoice& choice = transfer.choice;
    const std::int64_t rows = CountChosenRows(context, &owner, choice);
    if (rows == 0) {
        busy.TurnOff();
        context.userInterface().message("No row of " + choice.table + " meets the condition: " +
                                        (loading ? "the file was loaded into none." : "nothing was saved."));
        return false;
    }
    zelk::ITarnwick& engine = context.requireEngine();
    if (!context.engineCall().run(&owner, "Moving the long value",
                                  [&] { return (engine.*direction)(statement, transfer.file); }))
        return false;
    busy.TurnOff();
    if (loading)
        context.userInterface().message("The file " + transfer.file + " was loaded into " + choice.column + " of " +
                                        rowsText(rows) + " of " + choice.table + ".");
    else
        context.userInterface().message("The value of " + choice.column + " was saved to " + transfer.file +
                                        (rows > 1 ? " (the first of " + rowsText(rows) + " selected)." : "."));
    return true;
}

void reportFailure(ProgramContext& context, const char* prefix, const std::exception& error) {
    context.userInterface().message(prefix + ErrorDescription(error));
}

// One of the two file commands: its dialog, whose OK builds the statement of the choice,
// checks the file ("W": an existing one is overwritten only when the user agrees; "R": it
// exists and is not empty) and transfers the value. Any failure, the dialog's loading
// included, is shown after the command's prefix; a failed try keeps the dialog open.
struct BlobFileCommand {
    const char* caption;
    std::string (*statement)(const NameQuoting&, const BlobChoice&);
    const char* fileMode;
    Transfer direction;
    const char* failurePrefix;
};

void runBlobCommand(ProgramContext& context, const BlobFileCommand& command) {
    try {
        runFileTransferDialog(context, command.caption, [&](QWidget& owner, const FileTransfer& transfer) {
            try {
                ProgramEngineRunner engineCalls(context, nullptr);
                const std::string statement =
                    command.statement(AliasNameQuoting(engineCalls, transfer.choice.alias), transfer.choice);
                if (!CheckFile(context.userInterface(), transfer.file, command.fileMode)) return false;
                return transferBlob(context, owner, transfer, statement, command.direction);
            } catch (const std::exception& error) {
                reportFailure(context, command.failurePrefix, error);
                return false;
            }
        });
    } catch (const std::exception& error) {
        reportFailure(context, command.failurePrefix, error);
    }
}

// A temporary file of the viewer: only its owner may read and write it, also before the
// engine fills it.
void createPrivateFile(const std::string& path) {
    ::unlink(path.c_str());
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0) throw std::runtime_error("Cannot create " + path + ": " + std::strerror(errno));
    ::close(file);
}

// The viewer's temporary file of that extension in the program's private temporary folder.
std::string viewerTempFile(ProgramContext& context, const std::string& extension) {
    const std::string& folder = context.programTempDir();
    if (folder.empty()) throw std::runtime_error("The program has no temporary folder.");
    return folder + "/" + kTempFileStem + extension;
}

// The native library's failure to unwrap a bitmap, with its message (which may be empty).
class BitmapNotUnwrapped : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A wrapped (OLE) bitmap loses its wrapping; other files stay as they are.
void unwrapBitmap(const std::string& file) {
    std::array<char, kNativeMessageRoom> message{};
    if (OleBmpToBmp(file.c_str(), message.data()) < 0)
        throw BitmapNotUnwrapped(std::string(message.data(), ::strnlen(message.data(), message.size())));
    RestrictToOwner(file);
}

// The value of the chosen column in the viewer's temporary file, an image renamed after its
// kind; the file's path and its extension. None when the engine could not write it.
struct ViewedFile {
    std::string path;
    std::string extension;
};

std::optional<ViewedFile> writeViewedFile(ProgramContext& context, const BlobChoice& choice, std::string extension) {
    ProgramEngineRunner engineCalls(context, nullptr);
    const std::string statement = BlobSelectStatement(AliasNameQuoting(engineCalls, choice.alias), choice);
    std::string file = viewerTempFile(context, extension);
    HourGlassOn2 busy(context.screenPointer());
    busy.SetForm(context.frame(), nullptr);
    createPrivateFile(file);
    zelk::ITarnwick& engine = context.requireEngine();
    if (!context.engineCall().run(context.frame(), "Reading the long value",
                                  [&] { return engine.BlobToFile(statement, file); }))
        return std::nullopt;
    if (extension == ".bmp") {
        // a bitmap stored as an OLE object is unwrapped first, so that its kind shows
        unwrapBitmap(file);
        const std::string kind = DetectImageType(file);
        if (kind != "bmp") {
            const std::string renamed = viewerTempFile(context, "." + kind);
            if (!RenameFile(file, renamed)) throw std::runtime_error("Cannot rename " + file + " to " + renamed);
            file = renamed;
            extension = "." + kind;
        }
    }
    return ViewedFile{file, extension};
}

// The program the desktop opens the file with, started on it without waiting.
void startViewer(ProgramContext& context, const ViewedFile& viewed) {
    const std::string folder = context.programTempDir() + "/";
    std::string program;
    const std::string failure = FindExecutableText(kTempFileStem + viewed.extension, folder, program);
    if (!failure.empty()) {
        context.userInterface().message("Error: " + failure);
        return;
    }
    if (!StartProgramThen(context.watchedPrograms(), program, {viewed.path}, [] {}))
        throw std::runtime_error("The program " + program + " could not be started.");
}

}  // namespace

void doSaveBlobToFile(ProgramContext& context) {
    runBlobCommand(context, {"Save Blob To File", BlobSelectStatement, "W", &zelk::ITarnwick::BlobToFile,
                             "Failed to save blob to file. "});
}

void doLoadBlobFromFile(ProgramContext& context) {
    runBlobCommand(context, {"Load Blob From File", BlobUpdateStatement, "R", &zelk::ITarnwick::FileToBlob,
                             "Failed to load file to blob. "});
}

void ShowBlobViewer(ProgramContext& context) {
    BlobChoice choice;
    std::string extension;
    {
        DlgBlobView dialog(context, context.frame());
        dialog.setWindowTitle("Blob/Clob Viewer");
        dialog.Init();
        dialog.LoadStatus();
        dialog.exec();
        if (!dialog.ok) return;
        choice = dialog.choice();
        extension = dialog.ext.starts_with(".") ? dialog.ext : "." + dialog.ext;
    }
    std::optional<ViewedFile> viewed;
    try {
        viewed = writeViewedFile(context, choice, extension);
    } catch (const BitmapNotUnwrapped& failure) {
        if (*failure.what()) context.userInterface().message(failure.what());
        return;
    } catch (const std::exception& error) {
        reportFailure(context, "Failed to make temperary file. ", error);
        return;
    }
    if (!viewed) return;
    try {
        startViewer(context, *viewed);
    } catch (const std::exception& error) {
        context.userInterface().message(ErrorDescription(error));
    }
}

}  // namespace tarnwick
