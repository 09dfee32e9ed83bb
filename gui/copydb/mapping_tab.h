#pragma once
// The two mapping tabs of the table-editing step: a target table of the current plan is
// loaded into the tab's controls, its columns are added, renamed, re-pointed and deleted
// there (staged), and Apply writes one new CopyTable in its place. The one-to-one tab (p1_)
// edits a table fed by one source table; the many-to-one tab (p2_) gives each column its own
// source table and the table a join. One class serves both; Kind says which tab it is.

#include "copydb/staged_columns.h"
#include "core/copyplan/copy_plan.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace tarnwick {

// The names of the plan's tables, in plan order, as entries of a list.
QStringList CopyTableNames(const CopyTable_Collection& tables);

class DlgCopyDB2;

class MappingTab : public QObject {
public:
    enum class Kind { OneToOne, ManyToOne };

    // Builds the tab's controls on the page.
    MappingTab(DlgCopyDB2& dialog, QWidget& page, Kind kind);

    // Resets the tab and lists the plan's tables; staged edits of a loaded table are gone.
    bool Fill();

    // The user's operations, as their controls start them.
    void ChooseTargetTable();
    void ChooseTargetColumn();
    void ChooseSourceTable();
    void ChooseSourceColumn();
    void AddColumn();
    void UpdateColumn();
    void DeleteColumn();
    void Apply();

    QTreeWidget& columnList() const { return *COlDefLv_; }
    const std::string& loadedTable() const { return loadedTable_; }
    bool changed() const { return changed_; }

private:
    bool manyToOne() const { return kind_ == Kind::ManyToOne; }
    int position() const { return manyToOne() ? 2 : 1; }
    void buildControls(QWidget& page);
    void connectEdits();

    // The table's one source table, or, for a table of several, the first one's; "" for none.
    // several receives whether the columns name more than one.
    std::string sourceTableOf(const std::string& tableName, bool& several) const;
    void loadTable(const std::string& tableName);
    void loadColumn(const QString& chosen);
    void listSourceColumns(const std::string& sourceTable);
    // The source table a staged row takes: the loaded table's one, or the one chosen.
    std::string chosenSourceTable() const;
    std::string chosenSourceColumn() const;
    // The staged rows shown again, and the target-column box listing their names.
    void showRows();
    void addStaged(const std::string& target);
    void updateStaged(const std::string& oldName, const std::string& newName);
    // Runs a user operation; a failure shows its text.
    void guarded(const std::function<void()>& work);

    DlgCopyDB2& dialog_;
    Kind kind_;
    StagedColumns rows_;
    std::string loadedTable_;
    std::string loadedColumn_;
    std::string sourceTable_;  // the one-to-one tab's
    bool changed_ = false;

    QComboBox* dTableCmb_ = nullptr;
    QComboBox* dColCmb_ = nullptr;
    QLineEdit* dColNameTxt_ = nullptr;
    QComboBox* sTableCmb_ = nullptr;  // the many-to-one tab's
    QComboBox* sColCmb_ = nullptr;
    QTreeWidget* COlDefLv_ = nullptr;
    QLineEdit* dTableTxt_ = nullptr;
    QPlainTextEdit* joinTxt_ = nullptr;  // the many-to-one tab's
    QPlainTextEdit* filterTxt_ = nullptr;
    QCheckBox* copyIndex_ = nullptr;
    QCheckBox* copyData_ = nullptr;
};

}  // namespace tarnwick
