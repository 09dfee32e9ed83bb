// The main window's workspace commands: New, Load and Save WkSpace, and the example workspace
// that the start-up puts into a new program folder.

#include "main/form_main.h"

#include "main/zelk_logon_dlg.h"

#include "common/dialogs/dlg_load_ws.h"
#include "common/dialogs/dlg_save_ws.h"
#include "common/helpers/file_checks.h"
#include "common/framework/hour_glass_on2.h"
#include "common/framework/program_context.h"

#include "automation/collection.h"
#include "zelk/application_database_setup.h"
#include "zelk/db_alias.h"
#include "zelk/engine_errors.h"
#include "zelk/tarnwick.h"
#include "zelk/workspace_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace tarnwick {
namespace {

constexpr const char* kExampleAliasName = "lab";
constexpr const char* kNotConnectedLine = " cannot be connected and is not loaded.";
constexpr const char* kNotLoadedLine = " is not loaded.";

// Filled inside the engine call and read by the loading loop afterwards, which needs the name even
// for aliases that it drops.
struct LoadedAlias {
    std::shared_ptr<zelk::IDbAlias> alias;
    std::string name;
    bool fileAlias = false;
};

// The engine loads a file that is no workspace file as an empty workspace and says nothing; the
// user is told instead of seeing his aliases vanish without a word.
void requireWorkspaceFile(const std::string& fileName) {
    std::string body;
    std::string errorText;
    // Only the verdict is used; the body and the reader's error text are discarded in favour of
    // one plain sentence for the user.
    if (!zelk::LoadItemsFile(fileName, body, errorText))
        throw std::runtime_error(fileName + " is not a workspace file.");
}

std::vector<LoadedAlias> registeredAliases(zelk::ITarnwick& engine) {
    std::vector<LoadedAlias> aliases;
    const std::shared_ptr<automation::Collection> all = engine.GetAllDbAliases();
    // Items are numbered from 1, hence the start and the <= test. The null test stands in the
    // condition, so a missing collection ends the loop at once.
    for (std::size_t i = 1; all && i <= all->count(); ++i) {
        auto alias = all->item(i).object<zelk::IDbAlias>();
        aliases.push_back(LoadedAlias{alias, alias->name(), IsFileAlias(*alias)});
    }
    return aliases;
}

}  // namespace

void FormMain::doNewWorkspace() {
    try {
        removeAllAliases();
    } catch (...) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

void FormMain::removeAllAliases() {
    QComboBox& listed = DBO_AliasCombo();
    std::vector<std::string> names;
    // A snapshot of the names, because entries disappear from the box while the second loop runs.
    for (int i = 0; i < listed.count(); ++i) names.push_back(listed.itemText(i).toStdString());
    zelk::ITarnwick& engine = context_.requireEngine();
    for (const std::string& name : names) {
        removeListedAlias(name);
        context_.engineCall().run(this, "Removing the alias", [&] { engine.RemoveDbAlias(name); });
        closeAliasWindow(name);
        // Tested after each removal, so the menus change state with the last entry and not before.
        if (listed.count() == 0) SetMenuState("no_alias");
        refreshObjectPane();
    }
}

// Replaces the current workspace by the one in the file: the name is settled and checked, the
// listed aliases are removed, the engine loads, and then each alias is tested, listed and given
// its window. An empty fileName is filled in from the dialog.
void FormMain::doLoadWorkspace(std::string& fileName) {
    try {
        if (fileName.empty()) {
            auto& dialog = context_.defaultInstance<DlgLoadWS>();
            dialog.txtFileName().clear();
            dialog.exec();
            if (!dialog.ok) return;
            fileName = dialog.txtFileName().text().toStdString();
        }
        if (!CheckFile(context_.userInterface(), fileName, "R")) return;
        HourGlassOn2 busy(context_.screenPointer());
        busy.SetForm(this, nullptr);
        QComboBox& listed = DBO_AliasCombo();
        // Placed after the two early returns above, so a cancelled dialog or a failed check costs
        // the user nothing.
        if (listed.count() > 0) removeAllAliases();
        zelk::ITarnwick& engine = context_.requireEngine();
        const std::vector<LoadedAlias> aliases = context_.engineCall().run(this, "Loading the workspace", [&] {
            engine.LoadDbAliases(fileName, nullptr);
            std::vector<LoadedAlias> loaded = registeredAliases(engine);
            // Thrown inside the engine call and caught at the end of the method. By then the
            // former aliases have been removed, so the message appears over an empty list.
            if (loaded.empty()) requireWorkspaceFile(fileName);
            return loaded;
        });
        // Aliases that fail the connection test are only noted here and removed after the loop.
        // That removal also runs when a window failure breaks the loop early.
        std::vector<std::string> notConnected;
        std::string message;
        for (std::size_t i = 0; i < aliases.size(); ++i) {
            const LoadedAlias& loaded = aliases[i];
            if (!loaded.fileAlias && !TestAliasConnection(loaded.alias)) {
                notConnected.push_back(loaded.name);
                continue;
            }
            // Listed before its window is opened, so an alias whose window fails remains in the
            // box and in the engine. With three aliases and a failure at i = 1, the handler
            // removes only the one at index 2.
            listed.addItem(QString::fromStdString(loaded.name));
            if (loaded.fileAlias) continue;
            try {
                openAliasWindow(loaded.alias);
            } catch (...) {
                // the window's failure ends the load; the aliases that are not listed leave the
                // engine too, so that no later save writes them
                message = zelk::CurrentErrorDescription();
                for (std::size_t later = i + 1; later < aliases.size(); ++later) {
                    context_.engineCall().run(this, "Removing the alias",
                                              [&] { engine.RemoveDbAlias(aliases[later].name); });
                    message += "\r\n" + aliases[later].name + kNotLoadedLine;
                }
                break;
            }
        }
        for (const std::string& name : notConnected) {
            context_.engineCall().run(this, "Removing the alias", [&] { engine.RemoveDbAlias(name); });
            message += "\r\n" + name + kNotConnectedLine;
        }
        if (!message.empty()) context_.userInterface().message(message);
        // Depends on what was really listed: if every alias failed its connection test, the menus
        // are not switched to "has_alias".
        if (listed.count() > 0) SetMenuState("has_alias");
        chooseStartAlias();
    } catch (...) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

void FormMain::doSaveWorkspace() {
    try {
        zelk::ITarnwick& engine = context_.requireEngine();
        // The count is taken before any dialog appears, so an empty workspace gets its message
        // without the user first naming a file.
        const std::size_t aliasCount = context_.engineCall().run(this, "Reading the aliases", [&] {
            const std::shared_ptr<automation::Collection> all = engine.GetAllDbAliases();
            return all ? all->count() : std::size_t{0};
        });
        if (aliasCount == 0) {
            context_.userInterface().message("Workspace is empty");
            return;
        }
        auto& dialog = context_.defaultInstance<DlgSaveWS>();
        dialog.Check1().setChecked(true);
        dialog.txtFileName().clear();
        dialog.exec();
        // Redraws the form at once, before the save begins, where the closed dialog may have
        // covered it.
        repaint();
        if (!dialog.ok) return;
        const std::string fileName = dialog.txtFileName().text().toStdString();
        if (!CheckFile(context_.userInterface(), fileName, "W")) return;
        bool encrypt = dialog.Check1().isChecked();
        context_.engineCall().run(this, "Saving the workspace",
                                  [&] { engine.SaveDbAliases(fileName, encrypt, nullptr); });
    } catch (...) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

// The example workspace names the example database under the alias "lab". It is written once,
// by the engine's own writer; a file of that name, the user's edited one included, is kept.
void FormMain::PrepareExampleWorkspace() {
    const fs::path folder = context_.programDir();
    const fs::path workspace = folder / kWorkspaceStartName;
    std::error_code error;
    // An existing entry of any kind stops here, a broken link included, because links are not
    // followed. The error_code form does not throw for file system errors, which matters since
    // this line stands before the try.
    if (fs::symlink_status(workspace, error).type() != fs::file_type::not_found) return;
    try {
        const std::string database = (folder / zelk::kExampleDatabaseFile).string();
        zelk::ITarnwick& engine = context_.requireEngine();
        context_.engineCall().run(this, "Writing the example workspace", [&] {
            // A temporary registration: the engine saves its own aliases, so the example has to be
            // one of them for the length of the call. Both ways out remove it, and the rethrow
            // lets the outer handler report the failed write.
            engine.AddDbAlias(kExampleAliasName, database);
            try {
                bool scramble = false;
                engine.SaveDbAliases(workspace.string(), scramble, nullptr);
            } catch (...) {
                engine.RemoveDbAlias(kExampleAliasName);
                throw;
            }
            engine.RemoveDbAlias(kExampleAliasName);
        });
    } catch (...) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

}  // namespace tarnwick
