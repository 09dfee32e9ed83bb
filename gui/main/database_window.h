#pragma once
// What the main window needs of a database window: the window that each alias which connects
// gets in the frame. The database windows live in a library above the main window's; the
// program sets the factory that makes them (ProgramEntries::newDatabaseWindow).

#include <memory>

class QWidget;

namespace zelk {
class IDbAlias;
}

namespace tarnwick {

class DatabaseWindow {
public:
    virtual ~DatabaseWindow() = default;

    // The window itself: a child window of the frame, unloaded with Unload.
    virtual QWidget& form() = 0;
    // Binds the window to the alias, loads it and sets its caption; failures are raised.
    virtual void Initialize(std::shared_ptr<zelk::IDbAlias>& alias) = 0;
    // The alias's DBMS is Oracle.
    virtual bool IsOracle() const = 0;
};

}  // namespace tarnwick
