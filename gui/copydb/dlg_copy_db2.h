#pragma once
// Step 2 of the copy-database wizard, "Create Tables Step2 (Editing)": the current plan edited
// on three tabs. The two mapping tabs stage a table's edits until their Apply; the review tab
// shows the whole plan and adds and deletes whole target tables at once. Whatever one tab
// writes into the plan makes the other two stale: they are refilled when next shown. A Next
// button sets ok and ends the modal show; closing the window leaves ok false.

#include "common/framework/dialog_form.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;

namespace tarnwick {

class MappingTab;

class DlgCopyDB2 : public DialogForm {
public:
    DlgCopyDB2(ProgramContext& context, QWidget* parent);
    ~DlgCopyDB2() override;

    // Fills the three tabs from the plan; true.
    bool Init();

    // Tab positions count from 1: one-to-one, many-to-one, review.
    void selectTab(int position);
    void MarkOtherTabsStale(int position);
    bool tabStale(int position) const { return tabStale_.at(static_cast<std::size_t>(position - 1)); }
    bool FillReviewTab();
    // Ends the step: ok, and the modal show returns.
    void Next();

    ProgramContext& programContext() const { return context(); }
    QTabWidget& SSTab1() const { return *SSTab1_; }
    MappingTab& oneToOneTab() const { return *oneToOne_; }
    MappingTab& manyToOneTab() const { return *manyToOne_; }

private:
    void buildReviewTab(QWidget& page);
    void fillTabs();
    void tabChanged(int index);
    void sizeListColumns();
    void chooseReviewTable();
    void addTable();
    void deleteTable();
    void clearReviewDetails();

    QTabWidget* SSTab1_ = nullptr;
    std::unique_ptr<MappingTab> oneToOne_;
    std::unique_ptr<MappingTab> manyToOne_;
    std::array<bool, 3> tabStale_{};

    QListWidget* dTableLst_ = nullptr;
    QTreeWidget* dColumnLv_ = nullptr;
    QPlainTextEdit* filterTxt_ = nullptr;
    QPlainTextEdit* joinTxt_ = nullptr;
    QCheckBox* copyIndex_ = nullptr;
    QCheckBox* copyData_ = nullptr;
    QLineEdit* tgtDbAliasTxt_ = nullptr;
    QLineEdit* srcDbAliasTxt_ = nullptr;
    QComboBox* dTableCmb_ = nullptr;
    QComboBox* sTableCmb_ = nullptr;
    QLineEdit* dTableTxt_ = nullptr;
};

}  // namespace tarnwick
