#pragma once
// The Oracle tools of a database window, a part of the window: its second connection to
// Oracle (through Oracle's OLE DB provider with client-side cursors) for the procedure tools,
// the overload popup of a procedure node, and the DB Info entry that an Oracle window shows as
// "Run Script File" and a SQL Server or Sybase window as "Change Database".

#include <memory>
#include <string>

class QPoint;

namespace ado {
class Connection;
}

namespace tarnwick {

class FormSubMain;
class ProgramContext;

class OracleTools {
public:
    explicit OracleTools(FormSubMain& form);
    OracleTools(const OracleTools&) = delete;
    OracleTools& operator=(const OracleTools&) = delete;

    // --- the second connection
    // Opens OraCon once per window: a failure is kept as its reason (the password masked) and
    // not tried again.
    void OpenOraOleDbConnection();
    // Closes OraCon; the next opening tries again.
    void closeOraCon();
    const std::shared_ptr<ado::Connection>& OraCon() const { return OraCon_; }
    bool OraConTried() const { return OraConTried_; }
    // Why OraCon did not open; "" when it did or was not tried.
    const std::string& OraConFailure() const { return OraConFailure_; }

    // --- the overload of a procedure
    // The overload chosen for the procedure whose popup shows; "" for none.
    const std::string& OverloadNo() const { return OverloadNo_; }
    void clearOverload() { OverloadNo_.clear(); }
    // A procedure with two or more overloads: the overload popup at that place of the screen.
    void chooseOverload(const std::string& schema, const std::string& objectName, const QPoint& at);
    // The chosen item of the overload popup: its caption without "Overload ".
    void pmnuProcVersion_Items_Click(const std::string& caption);

    // --- DB Info's Oracle entry
    // "Run Script File" or "Change Database", by the item's caption.
    void mnuSQLPlus_Click();
    void doRunScriptFile();
    void doChangeDatabase();

private:
    void showMessage(const std::string& text) const;

    FormSubMain& form_;
    ProgramContext& context_;
    std::shared_ptr<ado::Connection> OraCon_;
    bool OraConTried_ = false;
    std::string OraConFailure_;
    std::string OverloadNo_;
};

}  // namespace tarnwick
