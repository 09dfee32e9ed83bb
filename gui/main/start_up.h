#pragma once
// The main window's load and unload, a part of the window. The load is the program's start-up:
// program and temporary folders, layout, engine object, schema catalogue, log-on, the
// application database's connection, the workspace and the auto-run; the unload is the
// shut-down.

#include <QObject>

#include <memory>
#include <string>

namespace ado {
class Recordset;
}

namespace tarnwick {

class FormMain;
class ProgramContext;
class ZelkLogonDlg;

class StartUp : public QObject {
public:
    // A child of form, whose controls and other parts are built.
    explicit StartUp(FormMain& form);

    // The start-up. False when it failed before the engine object was made: the error was
    // shown, the frame and the window are unloaded, and the program ends. Later failures leave
    // the window running as far as the start-up got.
    bool Load();
    // While the start-up runs and has not failed, the window may not close.
    bool isStarting() const { return starting_ && !startFailed_; }
    // Once: the instance left, the engine and every other window let go.
    void ShutDown();

    // Looks the window's UserName with UserCode up in the user table once; silent on every
    // failure.
    void SetUserID();
    std::shared_ptr<ado::Recordset> LoadSchemaCatalog();
    void ConnectApplicationDatabase();
    void DeleteStaleTempFiles();

private:
    // The start-up in its three stretches: up to the engine object (failures end the program),
    // the log-on, and the rest.
    void startFoldersAndEngine();
    void layOutPanes();
    void logOn();
    void finishStartUp();
    void failStartUp(const std::string& description);
    void setProgramFolder();
    void setTempFolder();
    void waitForLogOn(ZelkLogonDlg& dialog);

    FormMain& form_;
    ProgramContext& context_;
    bool starting_ = false;
    bool startFailed_ = false;
    bool shutDown_ = false;
};

}  // namespace tarnwick
