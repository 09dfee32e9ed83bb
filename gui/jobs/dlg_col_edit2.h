#pragma once
// The column editor "Editing Tool for Table/Column Selection": one companion window of the
// program that the window which bound it last (its host) shows beside itself. The user picks an
// alias and a table, moves columns from "Removed Field" to "Selected Field" in the order of his
// clicks, may reorder the chosen ones, and Apply writes "[alias].table(col, col)", or a part of
// it, into the host's boxes by the host's kind. Key columns come marked with a leading "*".
// The program keeps it as a default instance; a host binds it with InitForm and shows it.

#include "common/framework/dialog_form.h"

#include "jobs/click_order.h"
#include "jobs/column_editor_host.h"

#include <QPointer>

#include <string>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace tarnwick {

class DlgColEdit2 : public DialogForm {
public:
    DlgColEdit2(ProgramContext& context, QWidget* parent);

    // Binds the editor to the host; another host than the bound one empties the editor and
    // sets its options by the host's kind. The host shows the editor afterwards.
    void InitForm(ColumnEditorHost& host);
    // The bound host; none after Exit or when its window is gone.
    ColumnEditorHost* host() const { return hostWindow_ ? host_ : nullptr; }

    void ClearSelction(QListWidget& list);

    QListWidget& LstRemoved() const { return *LstRemoved_; }
    QListWidget& LstSelected() const { return *LstSelected_; }
    const MyList& clickOrder(const QListWidget& list) const;

    // Exit: the host's "Use Editing Tool" cleared and the host let go; the editor hidden.
    void reject() override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void releaseHost();
    void setOptionsFor(ColumnEditorHost::Kind kind);

    void fillAliasNames();
    void AliasNameCmb_Click();
    void TableNameCmb_Click();
    void fetchColumns(const std::string& stem);
    void markKeyColumns(const std::string& stem);
    void emptyLists();

    MyList& recordOf(const QListWidget& list);
    void trackClick(QListWidget& list);
    void moveChosen(QListWidget& from, QListWidget& to);
    void moveAll(QListWidget& from, QListWidget& to);
    void afterMove();
    // A failure while tracking or moving: its text, then the editor unloads itself.
    template <typename Work>
    void guardListWork(Work&& work);

    void CmdReorderStart_Click();
    void CmdReorderDone_Click();
    void CmdApply_Click();
    void applyToDataTrans(const std::string& definition);
    void applyToNewTable(const std::string& stem, const std::string& columns);
    void setHostText(const char* boxName, const std::string& text);
    // The caption of the chosen option; "" when neither is chosen.
    QString editingTarget() const;

    ColumnEditorHost* host_ = nullptr;
    QPointer<QWidget> hostWindow_;
    bool pkStartRetired_ = false;  // hidden for good once a validation host bound the editor

    QLabel* Label4_;
    QRadioButton* Option1_;
    QRadioButton* Option2_;
    QComboBox* AliasNameCmb_;
    QComboBox* TableNameCmb_;
    QListWidget* LstRemoved_;
    QListWidget* LstSelected_;
    QPushButton* CmdPkStart_;
    QPushButton* CmdPkDone_;
    QPushButton* CmdReorderStart_;
    QPushButton* CmdReorderDone_;
    MyList removedOrder_;
    MyList selectedOrder_;
};

// A host's "Use Editing Tool" box set or cleared: the program's editor bound to the host and
// shown over the host's window (its corner at the window's middle, a fifth down; once the
// window shows, when it is not shown yet), or hidden.
void ShowColumnEditor(ProgramContext& context, ColumnEditorHost& host, QWidget& window, bool on);

}  // namespace tarnwick
