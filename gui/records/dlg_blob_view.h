#pragma once
// "Blob/Clob Viewer": the dialog in which the user picks an alias, a table, a long column, an
// optional condition and what the value holds (a category with its format, or a file
// extension of its own) for viewing one long value in an outside program. Its choices and its
// place are kept for the rest of the run (BlobViewStatus) and come back at the next opening.

#include "records/blob_column_choice.h"

#include "common/framework/dialog_form.h"

#include "automation/collection.h"

#include <cstdint>
#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;

namespace tarnwick {

// The viewer's remembered choices: process-wide, for the run only, never written to disk.
struct BlobViewStatus {
    bool saved = false;
    std::string alias;
    std::string table;
    std::string column;
    std::string condition;
    std::string category;  // the object name of the chosen option ("OptImage")
    std::string format;
    std::string otherExtension;
    std::int32_t top = 0;  // the dialog's place, in twips
    std::int32_t left = 0;
    // what the click handlers listed last; emptied when a dialog loads
    std::string lastAlias;
    std::string lastTable;
    std::string lastColumn;
};
BlobViewStatus& TheBlobViewStatus();

class DlgBlobView : public DialogForm {
public:
    DlgBlobView(ProgramContext& context, QWidget* parent);
    // Unload: the choices are remembered.
    ~DlgBlobView() override;

    // The alias list emptied and filled with every alias's name.
    void Init();
    // The remembered choices and place restored, as far as the alias, table and column still
    // exist.
    void LoadStatus();
    void SaveStatus();

    // The position of the text in the list, -1 when it is not there or is blank. With positions
    // (names compared without regard to case), the position they hold when it lies in the list;
    // without, the first entry equal to the text.
    static int FindListIndex(const QComboBox& list, const std::string& text,
                             const automation::Collection* positions = nullptr);
    static int FindListIndex(const QListWidget& list, const std::string& text);

    // The extension of the temporary file, with or without its leading ".", after Show.
    std::string ext;

    BlobChoice choice() const;

    QComboBox& AliasCmb() const { return *AliasCmb_; }
    QComboBox& DbTables() const { return *DbTables_; }
    QComboBox& ColLongVar() const { return *ColLongVar_; }
    QPlainTextEdit& ConditionText() const { return *ConditionText_; }
    QLabel& Label1() const { return *Label1_; }
    QListWidget& LstFormat() const { return *LstFormat_; }
    QPlainTextEdit& TxtExt() const { return *TxtExt_; }

    void reject() override;

private:
    enum class Category { Text, Image, Sound, Movie, Other };

    void buildChoiceFrame();
    void buildPlayerFrame();
    QRadioButton& option(Category category) const;
    void AliasCmb_Click();
    void DbTables_Click();
    void ColLongVar_Click();
    void Category_Click(Category category);
    void showSupportList(const char* const* formats);
    void cmdPlay_Click();
    // False, after its message, for the first check before the status is saved that fails.
    bool choicesComplete();
    // The typed extension, "." in front; "" after a message when it cannot be viewed.
    std::string viewableOtherExtension();

    QComboBox* AliasCmb_;
    QComboBox* DbTables_;
    QComboBox* ColLongVar_;
    QPlainTextEdit* ConditionText_;
    QGroupBox* Frame2_;
    QLabel* Label1_;
    QListWidget* LstFormat_;
    QPlainTextEdit* TxtExt_;
    std::vector<QRadioButton*> options_;  // in the order of Category
    automation::Collection tablePositions_;
};

}  // namespace tarnwick
