/*
 * Makes test database windows that share one log, through which a test names the alias that must
 * fail and reads back the order of initialisation.
 */
#include "test_database_window.h"

#include "main/mdi_form1.h"

#include "zelk/db_alias.h"

#include <stdexcept>

namespace tarnwick::testing {

TestDatabaseWindow::TestDatabaseWindow(QWidget* parent, std::shared_ptr<TestWindowLog> log)
    : QWidget(parent), log_(std::move(log)) {
    setObjectName("TestDatabaseWindow");
}

void TestDatabaseWindow::Initialize(std::shared_ptr<zelk::IDbAlias>& bound) {
    const std::string name = bound->name();
    // Thrown before the name is recorded or the alias kept, so a window that fails leaves no entry
    // in the log and is not shown from here.
    if (log_->failFor == name) throw std::runtime_error("The window of " + name + " cannot be loaded.");
    log_->initialised.push_back(name);
    alias = bound;
    setWindowTitle(QString::fromStdString(name + ": Database=" + bound->database() + " DSN=" + bound->DSN()));
    show();
}

ProgramEntries TestWindowEntries(const std::shared_ptr<TestWindowLog>& log) {
    ProgramEntries entries;
    entries.newDatabaseWindow = [log](ProgramContext&, MDIForm1& frame) -> DatabaseWindow* {
        auto* window = new TestDatabaseWindow(&frame, log);
        frame.addChild(*window);
        return window;
    };
    return entries;
}

}  // namespace tarnwick::testing
