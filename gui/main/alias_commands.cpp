// The main window's alias commands: Add Alias and Remove Alias, the connection test, and the
// database windows that the connected aliases get.

#include "main/form_main.h"

#include "main/command_rows.h"
#include "main/dlg_add_alias.h"
#include "main/dlg_del_alias.h"
#include "main/mdi_form1.h"

#include "common/framework/form_controls.h"
#include "common/framework/hour_glass_on2.h"
#include "common/framework/program_context.h"

#include "automation/vb_text.h"
#include "zelk/db_alias.h"
#include "zelk/engine_errors.h"
#include "zelk/tarnwick.h"

#include <QAction>
#include <QComboBox>

#include <functional>
#include <initializer_list>
#include <stdexcept>

namespace tarnwick {
namespace {

constexpr const char* kAddAliasTrace = "MainForm.doAddAlias";

}  // namespace

// The Management items and the toolbar buttons of the alias list.
void FormMain::connectAliasCommands() {
    // Binds one command to several controls, so that a menu item and its toolbar button cannot
    // drift apart.
    const auto wire = [this](std::initializer_list<const char*> names, const std::function<void()>& command) {
        for (const char* name : names) connectCommand(*this, name, command);
    };
    wire({"mnuNewSpace"}, [this] { doNewWorkspace(); });
    wire({"mnuSaveSpace", "save_ws"}, [this] { doSaveWorkspace(); });
    wire({"mnuLoadSpace", "load_ws"}, [this] {
        std::string fileName;
        doLoadWorkspace(fileName);
    });
    wire({"mnuAddAlias", "addDA"}, [this] { doAddAlias(); });
    wire({"mnuSubAlias", "delDA"}, [this] { doRemoveAlias(); });
}

// The combo is itself the list of aliases: the commands below add, remove and search its entries
// directly. It must already exist as a child of the form when this is called.
QComboBox& FormMain::DBO_AliasCombo() const { return *findChild<QComboBox*>("DBO_AliasCombo"); }

DatabaseWindow* FormMain::FindAliasWindow(const std::string& aliasName) const { return aliasWindows_.Find(aliasName); }

// Opening the connection is the whole test. Any exception becomes false, so the caller learns that
// it failed but not why.
bool FormMain::TestAliasConnection(const std::shared_ptr<zelk::IDbAlias>& alias) {
    try {
        context_.engineCall().run(this, QString::fromStdString("Connecting to " + alias->name()),
                                  [&] { alias->GetConnection(); });
        return true;
    } catch (...) {
        return false;
    }
}

// The alias goes to the engine first, is then tested, and only after that appears in the list and
// gets its window. A connection that fails therefore leaves no entry in the combo.
void FormMain::doAddAlias() {
    DebugTrace& trace = context_.trace();
    trace.SetTraceProcedure(kAddAliasTrace);
    try {
        auto& dialog = context_.defaultInstance<DlgAddAlias>();
        // The dialog is a shared default instance and may still hold the previous entries.
        ClearTextControls(dialog);
        dialog.exec();
        if (!dialog.ok) return;
        HourGlassOn2 busy(context_.screenPointer());
        busy.SetForm(this, nullptr);
        const std::string name = dialog.strAlias;
        zelk::ITarnwick& engine = context_.requireEngine();
        trace.WriteTraceLine("call man.AddDbAlias for " + name);
        // Adding, fetching back and classifying happen in one engine call; the pair carries out
        // both the alias and whether it is a file alias.
        const auto [alias, fileAlias] = context_.engineCall().run(this, "Adding the alias", [&] {
            engine.AddDbAlias(name, dialog.strDatabase, dialog.strDSN, dialog.strUID, dialog.strPWD);
            std::shared_ptr<zelk::IDbAlias> added = engine.GetDbAlias(name);
            return std::pair{added, IsFileAlias(*added)};
        });
        trace.WriteTraceLine("man.AddDbAlias Ok");
        // A file alias, such as a folder of text files, skips both the connection test and the
        // database window and is only listed.
        if (!fileAlias) {
            trace.WriteTraceLine("call OpenConnectionOk");
            if (!TestAliasConnection(alias)) {
                trace.WriteTraceLine("open connection failed");
                // Takes back the registration made above, so the engine does not keep a name that
                // the list never shows.
                context_.engineCall().run(this, "Removing the alias", [&] { engine.RemoveDbAlias(name); });
                context_.userInterface().message("Failed to add dbalias " + name + ", cannot open it");
                return;
            }
            trace.WriteTraceLine("OpenConnectionOk ok");
        }
        DBO_AliasCombo().addItem(QString::fromStdString(name));
        if (!fileAlias) openAliasWindow(alias, true);
        SetMenuState("has_alias");
    } catch (...) {
        // Taken once up front, so the trace and the message carry the same text.
        const std::string description = zelk::CurrentErrorDescription();
        try {
            trace.WriteTraceLine("Get Exception: " + description);
        } catch (...) {
            // the trace file's own failure does not hide the command's
        }
        context_.userInterface().message(description);
    }
}

void FormMain::doRemoveAlias() {
    try {
        auto& dialog = context_.defaultInstance<DlgDelAlias>();
        // The choices are refilled from the main list on each call, and then nothing is
        // preselected, so the user has to name the alias to remove.
        QComboBox& choices = dialog.Combo1();
        choices.clear();
        const QComboBox& aliases = DBO_AliasCombo();
        for (int i = 0; i < aliases.count(); ++i) choices.addItem(aliases.itemText(i));
        choices.setCurrentIndex(-1);
        choices.clearEditText();
        dialog.exec();
        if (!dialog.ok) return;
        // The text may differ in case from the listed name; the list and window lookups below
        // ignore case, so "SALES" still finds "Sales".
        const std::string name = choices.currentText().toStdString();
        // the engine first: a name it refuses leaves the list as it was
        zelk::ITarnwick& engine = context_.requireEngine();
        context_.engineCall().run(this, "Removing the alias", [&] { engine.RemoveDbAlias(name); });
        removeListedAlias(name);
        closeAliasWindow(name);
        // Only the removal of the last alias switches the menus back; with others left they stay
        // as they are.
        if (DBO_AliasCombo().count() == 0) SetMenuState("no_alias");
        refreshObjectPane();
        // Otherwise an alias added later under the same name could be shown with the tables of the
        // removed one.
        context_.tableCache().ForgetCachedTables(name);
    } catch (...) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

// Removes the first match and returns at once, since removal shifts the later indexes. A name that
// is not listed changes nothing.
void FormMain::removeListedAlias(const std::string& aliasName) {
    QComboBox& aliases = DBO_AliasCombo();
    for (int i = 0; i < aliases.count(); ++i) {
        if (automation::equalsNoCase(aliases.itemText(i).toStdString(), aliasName)) {
            aliases.removeItem(i);
            return;
        }
    }
}

// Qt emits activated only for a choice made by the user, so after a change in code the signal is
// sent by hand to run the same handlers. The index is -1 when the list is empty.
void FormMain::refreshObjectPane() {
    QComboBox& aliases = DBO_AliasCombo();
    emit aliases.activated(aliases.currentIndex());
}

// Prefers the alias used last, compared as a whole and without regard to case, and falls back to
// the first one that has a window. With "texts" (a folder) and "sales" listed and "texts" used
// last, entry 1 is chosen. If none has a window, the selection is cleared and the pane is not
// refreshed.
void FormMain::chooseStartAlias() {
    QComboBox& aliases = DBO_AliasCombo();
    // an alias without a database window (a folder of text files) has no tables to list
    const auto connected = [&](int entry) { return FindAliasWindow(aliases.itemText(entry).toStdString()) != nullptr; };
    int chosen = aliases.findText(context_.settings().lastAlias(), Qt::MatchFixedString);
    if (chosen < 0 || !connected(chosen)) {
        chosen = -1;
        for (int entry = 0; entry < aliases.count() && chosen < 0; ++entry)
            if (connected(entry)) chosen = entry;
    }
    aliases.setCurrentIndex(chosen);
    if (chosen >= 0) refreshObjectPane();
}

void FormMain::openAliasWindow(const std::shared_ptr<zelk::IDbAlias>& alias, bool traced) {
    // a build without database windows lists the alias only
    if (!entries_.newDatabaseWindow) return;
    auto* frame = qobject_cast<MDIForm1*>(context_.frame());
    if (!frame) throw std::logic_error("The database windows need the program's frame.");
    DebugTrace& trace = context_.trace();
    if (traced) trace.WriteTraceLine("create New FormSubMain");
    DatabaseWindow& window = *entries_.newDatabaseWindow(context_, *frame);
    // Becomes null by itself if the form is destroyed during Initialize, which lets the handler
    // below tell whether there is still something to unload.
    QPointer<QWidget> form = &window.form();
    if (traced) trace.WriteTraceLine("New FormSubMain Ok");
    try {
        if (traced) trace.WriteTraceLine("Call frm.Initialize");
        // Initialize gets its own pointer, so the name read further down still comes from the
        // caller's alias.
        std::shared_ptr<zelk::IDbAlias> bound = alias;
        window.Initialize(bound);
        if (traced) trace.WriteTraceLine("frm.Initialize ok");
        // Read after Initialize, and stored with the window because closeAliasWindow needs this
        // same caption to find the menu entry, whatever the title says by then.
        const std::string caption = form->windowTitle().toStdString();
        context_.winMenu().AddWindow(*form, caption);
        aliasWindows_.Add(alias->name(), window, caption);
    } catch (...) {
        // A window that could not be set up completely is not left open; the error then goes on to
        // the caller.
        if (form && !IsUnloading(*form)) Unload(*form);
        throw;
    }
}

// The entry leaves the list before the form is unloaded, so a lookup made during the unload no
// longer finds the window. An alias without a window, such as a file alias, ends here quietly.
void FormMain::closeAliasWindow(const std::string& aliasName) {
    std::optional<AliasWindowList::Entry> entry = aliasWindows_.Take(aliasName);
    if (!entry) return;
    context_.winMenu().DelWindow(entry->caption);
    if (entry->form && !IsUnloading(*entry->form)) Unload(*entry->form);
}

}  // namespace tarnwick
