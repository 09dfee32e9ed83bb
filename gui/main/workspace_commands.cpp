/*
 * Carries out the alias and workspace commands, from a click through the engine and back to the
 * screen. An alias can stand in three places that the methods here bring into step: registered
 * with the engine, listed in the alias box, and shown in a database window held in aliasWindows_.
 * Adding, removing, loading and saving aliases run through engineCall().run. A file alias is
 * listed without a connection test or a window. Programmatic changes to the box do not move the
 * object pane, so the methods refresh it by hand, and each command turns a standard exception into
 * a message.
 */
#include "main/workspace_commands.h"

#include "main/command_rows.h"
#include "main/dlg_add_alias.h"
#include "main/dlg_del_alias.h"
#include "main/form_main.h"
#include "main/main_commands.h"
#include "main/mdi_form1.h"
#include "main/program_entries.h"
#include "main/zelk_logon_dlg.h"

#include "controls/stretchable.h"

#include "common/dialogs/dlg_load_ws.h"
#include "common/dialogs/dlg_save_ws.h"
#include "common/framework/form_controls.h"
#include "common/framework/hour_glass_on2.h"
#include "common/framework/program_context.h"
#include "common/helpers/file_checks.h"

#include "automation/collection.h"
#include "automation/vb_text.h"
#include "zelk/application_database_setup.h"
#include "zelk/db_alias.h"
#include "zelk/engine_errors.h"
#include "zelk/tarnwick.h"
#include "zelk/workspace_file.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace tarnwick {
namespace {

constexpr const char* kAddAliasTrace = "MainForm.doAddAlias";
constexpr const char* kExampleAliasName = "lab";
constexpr const char* kNotConnectedLine = " cannot be connected and is not loaded.";
constexpr const char* kNotLoadedLine = " is not loaded.";

// The name and the kind are read while the engine call still runs, so the loading loop can sort,
// list and report the aliases from these copies.
struct LoadedAlias {
    std::shared_ptr<zelk::IDbAlias> alias;
    std::string name;
    bool fileAlias = false;
};

// The engine loads a file that is no workspace file as an empty workspace and says nothing; the
// user is told instead of seeing his aliases vanish without a word.
void requireWorkspaceFile(const std::string& fileName) {
    // The text read is not used; only whether the engine's reader accepts the file counts here.
    std::string body;
    std::string errorText;
    if (!zelk::LoadItemsFile(fileName, body, errorText))
        throw std::runtime_error(fileName + " is not a workspace file.");
}

// The engine's collection counts from 1, so the loop runs up to and including count(). A null
// collection gives an empty list, the same result as a workspace without aliases.
std::vector<LoadedAlias> registeredAliases(zelk::ITarnwick& engine) {
    std::vector<LoadedAlias> aliases;
    const std::shared_ptr<automation::Collection> all = engine.GetAllDbAliases();
    for (std::size_t i = 1; all && i <= all->count(); ++i) {
        auto alias = all->item(i).object<zelk::IDbAlias>();
        aliases.push_back(LoadedAlias{alias, alias->name(), IsFileAlias(*alias)});
    }
    return aliases;
}

}  // namespace

// The alias box is looked up once by its object name and kept as a reference, which is why the
// pane has to be built before this object. As a child of the form, the object is deleted with it.
WorkspaceCommands::WorkspaceCommands(FormMain& form)
    : QObject(&form),
      form_(form),
      context_(form.context()),
      aliasCombo_(*form.DBO_Stretch().findChild<QComboBox*>("DBO_AliasCombo")) {
    connectCommands();
}

// The Management items and the toolbar buttons of the alias list.
void WorkspaceCommands::connectCommands() {
    // Connects one command under several control names, so a menu item and its toolbar button run
    // the same code.
    const auto wire = [this](std::initializer_list<const char*> names, const std::function<void()>& command) {
        for (const char* name : names) connectCommand(form_, name, command);
    };
    wire({"mnuNewSpace"}, [this] { doNewWorkspace(); });
    wire({"mnuSaveSpace", "save_ws"}, [this] { doSaveWorkspace(); });
    // The name starts empty at each click, so this route asks the user for the file. The name that
    // doLoadWorkspace writes back is not needed here.
    wire({"mnuLoadSpace", "load_ws"}, [this] {
        std::string fileName;
        doLoadWorkspace(fileName);
    });
    wire({"mnuAddAlias", "addDA"}, [this] { doAddAlias(); });
    wire({"mnuSubAlias", "delDA"}, [this] { doRemoveAlias(); });
}

DatabaseWindow* WorkspaceCommands::FindAliasWindow(const std::string& aliasName) const {
    return aliasWindows_.Find(aliasName);
}

// GetConnection is called for its effect, not its result: returning without an exception means the
// connection opened. A standard exception becomes false, so callers can go on with their own
// clean-up.
bool WorkspaceCommands::TestAliasConnection(const std::shared_ptr<zelk::IDbAlias>& alias) {
    try {
        context_.engineCall().run(&form_, QString::fromStdString("Connecting to " + alias->name()),
                                  [&] { alias->GetConnection(); });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void WorkspaceCommands::doAddAlias() {
    DlgAddAlias* dialog = nullptr;
    // Without a dialog there is nothing to show again, so a failure here ends the command before
    // the loop. The fields are cleared once, ahead of the loop, and not between showings.
    try {
        dialog = &context_.defaultInstance<DlgAddAlias>();
        ClearTextControls(*dialog);
    } catch (const std::exception&) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
        return;
    }
    // the dialog keeps what was typed while it is hidden: an alias refused comes back as the user
    // left it, to be mended rather than typed anew
    while (addAliasOfDialog(*dialog) == AddAliasOutcome::Refused) {
    }
}

WorkspaceCommands::AddAliasOutcome WorkspaceCommands::addAliasOfDialog(DlgAddAlias& dialog) {
    DebugTrace& trace = context_.trace();
    trace.SetTraceProcedure(kAddAliasTrace);
    // Tells the handler below on which side of AddDbAlias a failure fell. If AddDbAlias throws, it
    // is still false and the dialog returns; if the database window fails later, it is true and
    // the command ends.
    bool registered = false;
    try {
        dialog.exec();
        // A cancelled dialog counts as Done, because only Refused makes doAddAlias show it again.
        if (!dialog.ok) return AddAliasOutcome::Done;
        // Made after the dialog closes, so the busy pointer covers the work and not the user's
        // typing.
        HourGlassOn2 busy(context_.screenPointer());
        busy.SetForm(&form_, nullptr);
        const std::string name = dialog.strAlias;
        zelk::ITarnwick& engine = context_.requireEngine();
        trace.WriteTraceLine("call man.AddDbAlias for " + name);
        const auto [alias, fileAlias] = context_.engineCall().run(&form_, "Adding the alias", [&] {
            engine.AddDbAlias(name, dialog.strDatabase, dialog.strDSN, dialog.strUID, dialog.strPWD);
            // Set inside the engine call, directly after the add, so that a failure of GetDbAlias
            // already counts as happening to a registered alias.
            registered = true;
            std::shared_ptr<zelk::IDbAlias> added = engine.GetDbAlias(name);
            return std::pair{added, IsFileAlias(*added)};
        });
        trace.WriteTraceLine("man.AddDbAlias Ok");
        // A file alias skips both the connection test and the database window; it goes straight to
        // the list.
        if (!fileAlias) {
            trace.WriteTraceLine("call OpenConnectionOk");
            // the alias's own message has told why its connection did not open
            if (!TestAliasConnection(alias)) {
                trace.WriteTraceLine("open connection failed");
                // The alias is taken out of the engine again, so that the next showing of the
                // dialog can use the same name. If this removal throws, registered is already true
                // and the handler below ends the command instead of asking again.
                context_.engineCall().run(&form_, "Removing the alias", [&] { engine.RemoveDbAlias(name); });
                busy.TurnOff();
                context_.userInterface().message("Failed to add dbalias " + name + ", cannot open it");
                return AddAliasOutcome::Refused;
            }
            trace.WriteTraceLine("OpenConnectionOk ok");
        }
        DBO_AliasCombo().addItem(QString::fromStdString(name));
        if (!fileAlias) openAliasWindow(alias, true);
        form_.commands().SetMenuState("has_alias");
    } catch (const std::exception&) {
        // Read first, while the command's own exception is the one being handled; the trace line
        // below can raise another.
        const std::string description = zelk::CurrentErrorDescription();
        try {
            trace.WriteTraceLine("Get Exception: " + description);
        } catch (...) {
            // the trace file's own failure does not hide the command's
        }
        context_.userInterface().message(description);
        // refused by the engine: nothing was added, and the dialog comes back; a failure after
        // that leaves the alias registered, and the same name would only be refused again
        if (!registered) return AddAliasOutcome::Refused;
    }
    return AddAliasOutcome::Done;
}

void WorkspaceCommands::doRemoveAlias() {
    try {
        auto& dialog = context_.defaultInstance<DlgDelAlias>();
        // The dialog's choices are copied afresh from the alias box at each showing, and none is
        // preselected, so a removal needs a deliberate choice.
        QComboBox& choices = dialog.Combo1();
        choices.clear();
        const QComboBox& aliases = DBO_AliasCombo();
        for (int i = 0; i < aliases.count(); ++i) choices.addItem(aliases.itemText(i));
        choices.setCurrentIndex(-1);
        choices.clearEditText();
        dialog.exec();
        if (!dialog.ok) return;
        const std::string name = choices.currentText().toStdString();
        // the engine first: a name it refuses leaves the list as it was
        zelk::ITarnwick& engine = context_.requireEngine();
        context_.engineCall().run(&form_, "Removing the alias", [&] { engine.RemoveDbAlias(name); });
        // Once the engine has let the alias go, the list entry, the window and the cached tables
        // follow. The pane is refreshed after the entry is gone, so it shows what the box now
        // holds.
        removeListedAlias(name);
        closeAliasWindow(name);
        if (DBO_AliasCombo().count() == 0) form_.commands().SetMenuState("no_alias");
        refreshObjectPane();
        context_.tableCache().ForgetCachedTables(name);
    } catch (const std::exception&) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

// Names are compared without regard to case: "LAB" removes the entry "lab". The method returns
// after the first match, since removing an item shifts the indexes behind it; a name that is not
// listed changes nothing.
void WorkspaceCommands::removeListedAlias(const std::string& aliasName) {
    QComboBox& aliases = DBO_AliasCombo();
    for (int i = 0; i < aliases.count(); ++i) {
        if (automation::equalsNoCase(aliases.itemText(i).toStdString(), aliasName)) {
            aliases.removeItem(i);
            return;
        }
    }
}

// Qt emits activated for a user's choice, not for a change made by code, so the signal is raised
// here by hand. With no entry current the index passed is -1, and the handler has to accept that.
void WorkspaceCommands::refreshObjectPane() {
    QComboBox& aliases = DBO_AliasCombo();
    emit aliases.activated(aliases.currentIndex());
}

// Takes the last alias if it has a window, else the first entry that has one. With entries notes
// (a file alias), lab and sales and the last alias "notes", the search finds 0, rejects it for
// want of a window, and the loop settles on 1, "lab". If no entry has a window, the box is left
// with no selection and the pane is not refreshed.
void WorkspaceCommands::chooseStartAlias() {
    QComboBox& aliases = DBO_AliasCombo();
    // an alias without a database window (a folder of text files) has no tables to list
    const auto connected = [&](int entry) { return FindAliasWindow(aliases.itemText(entry).toStdString()) != nullptr; };
    // MatchFixedString compares the whole text without regard to case, in line with
    // removeListedAlias.
    int chosen = aliases.findText(context_.settings().lastAlias(), Qt::MatchFixedString);
    if (chosen < 0 || !connected(chosen)) {
        chosen = -1;
        for (int entry = 0; entry < aliases.count() && chosen < 0; ++entry)
            if (connected(entry)) chosen = entry;
    }
    aliases.setCurrentIndex(chosen);
    if (chosen >= 0) refreshObjectPane();
}

// Makes the window, binds it to the alias, then enters it in the window menu and in aliasWindows_.
// A failure on the way unloads the window and goes on to the caller, which decides what becomes of
// the alias.
void WorkspaceCommands::openAliasWindow(const std::shared_ptr<zelk::IDbAlias>& alias, bool traced) {
    // a build without database windows lists the alias only
    if (!form_.entries().newDatabaseWindow) return;
    auto* frame = qobject_cast<MDIForm1*>(context_.frame());
    if (!frame) throw std::logic_error("The database windows need the program's frame.");
    DebugTrace& trace = context_.trace();
    if (traced) trace.WriteTraceLine("create New FormSubMain");
    DatabaseWindow& window = *form_.entries().newDatabaseWindow(context_, *frame);
    // A guarded pointer, because the form may be destroyed before the handler below runs; it then
    // reads as null and is not unloaded a second time.
    QPointer<QWidget> form = &window.form();
    if (traced) trace.WriteTraceLine("New FormSubMain Ok");
    try {
        if (traced) trace.WriteTraceLine("Call frm.Initialize");
        std::shared_ptr<zelk::IDbAlias> bound = alias;
        window.Initialize(bound);
        if (traced) trace.WriteTraceLine("frm.Initialize ok");
        // Read after Initialize and used for both entries. closeAliasWindow hands this same text
        // to DelWindow, so the menu entry is found even if the title has changed since.
        const std::string caption = form->windowTitle().toStdString();
        context_.winMenu().AddWindow(*form, caption);
        aliasWindows_.Add(alias->name(), window, caption);
    } catch (...) {  // any failure is raised again after this
        if (form && !IsUnloading(*form)) Unload(*form);
        throw;
    }
}

// An alias without a window, such as a file alias, has no entry and is passed over. The form is
// unloaded only if it still exists and is not already on its way out.
void WorkspaceCommands::closeAliasWindow(const std::string& aliasName) {
    std::optional<AliasWindowList::Entry> entry = aliasWindows_.Take(aliasName);
    if (!entry) return;
    context_.winMenu().DelWindow(entry->caption);
    if (entry->form && !IsUnloading(*entry->form)) Unload(*entry->form);
}

void WorkspaceCommands::doNewWorkspace() {
    try {
        removeAllAliases();
    } catch (const std::exception&) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

void WorkspaceCommands::removeAllAliases() {
    QComboBox& listed = DBO_AliasCombo();
    std::vector<std::string> names;
    // The names are copied first because the loop below shrinks the box. With entries a and b,
    // removing a moves b to index 0, and a loop over live indexes would step past it.
    for (int i = 0; i < listed.count(); ++i) names.push_back(listed.itemText(i).toStdString());
    zelk::ITarnwick& engine = context_.requireEngine();
    for (const std::string& name : names) {
        // An exception from the engine leaves the loop, so the names after the failing one stay
        // listed and registered.
        removeListedAlias(name);
        context_.engineCall().run(&form_, "Removing the alias", [&] { engine.RemoveDbAlias(name); });
        closeAliasWindow(name);
        if (listed.count() == 0) form_.commands().SetMenuState("no_alias");
        refreshObjectPane();
    }
}

void WorkspaceCommands::doLoadWorkspace(std::string& fileName) {
    try {
        // A name given by the caller skips the dialog; a name chosen in the dialog is written back
        // through the reference.
        if (fileName.empty()) {
            auto& dialog = context_.defaultInstance<DlgLoadWS>();
            dialog.txtFileName().clear();
            dialog.exec();
            if (!dialog.ok) return;
            fileName = dialog.txtFileName().text().toStdString();
        }
        if (!CheckFile(context_.userInterface(), fileName, "R")) return;
        HourGlassOn2 busy(context_.screenPointer());
        busy.SetForm(&form_, nullptr);
        QComboBox& listed = DBO_AliasCombo();
        // The listed aliases go only after the file has passed CheckFile, so cancelling or
        // choosing a file that fails the check leaves the current workspace as it was.
        if (listed.count() > 0) removeAllAliases();
        zelk::ITarnwick& engine = context_.requireEngine();
        const std::vector<LoadedAlias> aliases = context_.engineCall().run(&form_, "Loading the workspace", [&] {
            engine.LoadDbAliases(fileName, nullptr);
            std::vector<LoadedAlias> loaded = registeredAliases(engine);
            // The file is examined only when no alias came out of it. A true workspace file
            // without aliases passes and simply loads nothing.
            if (loaded.empty()) requireWorkspaceFile(fileName);
            return loaded;
        });
        std::vector<std::string> notConnected;
        std::string message;
        // Suppose a does not connect, b is a file alias, and the window of c fails before d is
        // reached. Then b and c are listed, d leaves the engine in the handler and a after the
        // loop. The message holds the error, then "d is not loaded." and "a cannot be connected
        // and is not loaded."
        for (std::size_t i = 0; i < aliases.size(); ++i) {
            const LoadedAlias& loaded = aliases[i];
            if (!loaded.fileAlias && !TestAliasConnection(loaded.alias)) {
                notConnected.push_back(loaded.name);
                continue;
            }
            listed.addItem(QString::fromStdString(loaded.name));
            if (loaded.fileAlias) continue;
            try {
                openAliasWindow(loaded.alias);
            } catch (const std::exception&) {
                // the window's failure ends the load; the aliases that are not listed leave the
                // engine too, so that no later save writes them
                message = zelk::CurrentErrorDescription();
                // Starts at i + 1 because the alias whose window failed is already listed and
                // stays.
                for (std::size_t later = i + 1; later < aliases.size(); ++later) {
                    context_.engineCall().run(&form_, "Removing the alias",
                                              [&] { engine.RemoveDbAlias(aliases[later].name); });
                    message += "\r\n" + aliases[later].name + kNotLoadedLine;
                }
                break;
            }
        }
        for (const std::string& name : notConnected) {
            context_.engineCall().run(&form_, "Removing the alias", [&] { engine.RemoveDbAlias(name); });
            message += "\r\n" + name + kNotConnectedLine;
        }
        if (!message.empty()) context_.userInterface().message(message);
        if (listed.count() > 0) form_.commands().SetMenuState("has_alias");
        // Runs last, when the list and the windows are complete, since the choice depends on both.
        chooseStartAlias();
    } catch (const std::exception&) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

void WorkspaceCommands::doSaveWorkspace() {
    try {
        zelk::ITarnwick& engine = context_.requireEngine();
        // The engine is asked rather than the alias box, because the engine's aliases are what
        // gets saved. A null collection counts as zero, and the dialog is then not shown.
        const std::size_t aliasCount = context_.engineCall().run(&form_, "Reading the aliases", [&] {
            const std::shared_ptr<automation::Collection> all = engine.GetAllDbAliases();
            return all ? all->count() : std::size_t{0};
        });
        if (aliasCount == 0) {
            context_.userInterface().message("Workspace is empty");
            return;
        }
        auto& dialog = context_.defaultInstance<DlgSaveWS>();
        // The dialog's earlier state is reset: the check box starts ticked and the file name empty
        // at each showing.
        dialog.Check1().setChecked(true);
        dialog.txtFileName().clear();
        dialog.exec();
        form_.repaint();
        if (!dialog.ok) return;
        const std::string fileName = dialog.txtFileName().text().toStdString();
        if (!CheckFile(context_.userInterface(), fileName, "W")) return;
        bool encrypt = dialog.Check1().isChecked();
        context_.engineCall().run(&form_, "Saving the workspace",
                                  [&] { engine.SaveDbAliases(fileName, encrypt, nullptr); });
    } catch (const std::exception&) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

// The example workspace names the example database under the alias "lab". It is written once,
// by the engine's own writer; a file of that name, the user's edited one included, is kept.
void WorkspaceCommands::PrepareExampleWorkspace() {
    const fs::path folder = context_.programDir();
    const fs::path workspace = folder / kWorkspaceStartName;
    std::error_code error;
    // symlink_status looks at the entry itself, so even a link to a missing target counts as
    // present. Any error other than "not found" gives a different type and also returns, so
    // nothing is written when the folder cannot be read.
    if (fs::symlink_status(workspace, error).type() != fs::file_type::not_found) return;
    try {
        const std::string database = (folder / zelk::kExampleDatabaseFile).string();
        zelk::ITarnwick& engine = context_.requireEngine();
        context_.engineCall().run(&form_, "Writing the example workspace", [&] {
            // The alias is registered only while the file is written, and it leaves the engine on
            // success and on failure alike. The add stands outside the inner try: if it fails,
            // there is nothing to remove.
            engine.AddDbAlias(kExampleAliasName, database);
            try {
                bool scramble = false;
                engine.SaveDbAliases(workspace.string(), scramble, nullptr);
            } catch (...) {  // any failure is raised again after this
                engine.RemoveDbAlias(kExampleAliasName);
                throw;
            }
            engine.RemoveDbAlias(kExampleAliasName);
        });
    } catch (const std::exception&) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

}  // namespace tarnwick
