#pragma once
// A database window for the main window's tests, made through the program's factory seam: it
// keeps the alias it was initialised with, captions itself after the alias and records the
// order in which the windows were initialised. Initialize fails for the alias named in
// failFor, as a window whose loading fails does.

#include "main/database_window.h"
#include "main/program_entries.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace tarnwick::testing {

struct TestWindowLog {
    std::vector<std::string> initialised;  // alias names, in order
    std::string failFor;
};

class TestDatabaseWindow : public QWidget, public DatabaseWindow {
public:
    TestDatabaseWindow(QWidget* parent, std::shared_ptr<TestWindowLog> log);

    QWidget& form() override { return *this; }
    void Initialize(std::shared_ptr<zelk::IDbAlias>& alias) override;
    bool IsOracle() const override { return false; }

    std::shared_ptr<zelk::IDbAlias> alias;

private:
    std::shared_ptr<TestWindowLog> log_;
};

// Entries whose factory makes test windows in the frame and logs them.
ProgramEntries TestWindowEntries(const std::shared_ptr<TestWindowLog>& log);

}  // namespace tarnwick::testing
