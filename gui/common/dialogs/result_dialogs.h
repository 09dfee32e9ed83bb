#pragma once
// The dialogs of result windows that the common library opens but the database window and the
// record tools own: the row-count question (DlgRowMax), the save dialog of a result
// (DlgSaveRst), the picture window (DlgPicture) and the long-text window (DlgLongText). The
// program fills this in at start-up; tests fill it with scripted answers.

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

class QLabel;
class QWidget;

namespace tarnwick {

class ProgramContext;

// What the save dialog hands back after it closed.
struct SaveResultChoice {
    bool ok = false;           // the user confirmed
    std::string filename;      // the target file, trimmed
    std::string supl;          // the option text of the chosen format
    bool saveAsTable = false;  // the TABLE tab
    std::string tableName;     // "[alias].table"
};

// The picture window's image control and the box it was designed with.
struct PictureBox {
    QLabel* image = nullptr;  // Image1
    int imgWidth = 0;
    int imgHeight = 0;
};

class ResultDialogs {
public:
    virtual ~ResultDialogs() = default;

    // Announces rowMax rows and asks how many to fetch: -1 for all, else the number chosen;
    // nothing when the dialog was closed without a choice.
    virtual std::optional<std::int32_t> AskRowCount(QWidget* owner, std::int32_t rowMax) = 0;
    // Clears the save dialog, shows it modally and hands back the choice.
    virtual SaveResultChoice AskSaveResult(QWidget* owner) = 0;
    // Loads the picture window; its box is filled by the caller, then ShowPictureWindow.
    virtual PictureBox LoadPictureWindow() = 0;
    virtual void ShowPictureWindow() = 0;
    // Shows the text whole in the long-text window, without waiting.
    virtual void ShowLongText(const QString& text) = 0;
};

// The program's result dialogs; raises the program's error 3 when none are set.
ResultDialogs& resultDialogsOf(const ProgramContext& context);

}  // namespace tarnwick
