#pragma once
// DlgJetQuery, "Query Objects": the query definitions of a database window's desktop database.
// It lists them, shows a chosen query's SQL, type, fields and parameters, adds (through
// DlgJetQueryDef), deletes, updates and runs a query; a strip below the window's first area
// opens a database file and reads the SQL box's statement. The buttons act on the name in the
// list's box, chosen or typed. Every message of the JetDB is shown as it comes.

#include "common/framework/dialog_form.h"

#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ado {
class Recordset;
}

namespace tarnwick {

class DataGrid;
class JetDB;

class DlgJetQuery : public DialogForm {
public:
    DlgJetQuery(ProgramContext& context, QWidget* parent);
    ~DlgJetQuery() override;

    // the database window's desktop database, lent while the window is open
    JetDB* Jdb = nullptr;

    QComboBox& QueryList() const { return *QueryList_; }
    QPlainTextEdit& TextSQL() const { return *TextSQL_; }
    QLineEdit& TextQueryType() const { return *TextQueryType_; }
    QLabel& Dg1Label() const { return *Dg1Label_; }
    QLabel& Dg2Label() const { return *Dg2Label_; }
    DataGrid& ColumnGrid() const { return *ColumnGrid_; }
    DataGrid& ParameterGrid() const { return *ParameterGrid_; }
    QLineEdit& Text3() const { return *Text3_; }

    // The list anew from the JetDB, the earlier text chosen again when it is still there.
    void RefreshQueryList();
    // The SQL, type, fields and parameters of the named query.
    void showSelection();

    void AddQ_Click();
    void DelQ_Click();
    void UpQ_Click();
    void ExeQ_Click();
    void Command1_Click();
    void Read_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string queryName() const;
    void addName(const std::string& name);
    void showFields(std::shared_ptr<ado::Recordset> fields);
    void showParameters(std::shared_ptr<ado::Recordset> parameters);
    void showResult(const char* caption, std::shared_ptr<ado::Recordset> rows);
    void forgetLastResult();
    // The Params grid's input values into the query; false after a message.
    bool sendParameterValues(const std::string& name);
    std::string outputText(const std::string& name);
    void message(const std::string& text);

    QComboBox* QueryList_;
    QPlainTextEdit* TextSQL_;
    QLineEdit* TextQueryType_;
    QLabel* Dg1Label_;
    QLabel* Dg2Label_;
    DataGrid* ColumnGrid_;
    DataGrid* ParameterGrid_;
    QLineEdit* Text3_;
    bool loaded_ = false;
    bool resultShown_ = false;  // the first grid holds a run's rows, not the query's fields
};

// The "Query Objects" item of a database window: the window over the JetDB, modal.
void ShowJetQueryObjects(ProgramContext& context, QWidget& owner, JetDB& jdb);

}  // namespace tarnwick
