#pragma once
// The seam of the shared file dialog: which file to open or to save as. The program asks the
// user with QFileDialog; tests script the answers (testing/scripted_file_chooser.h).

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

class QWidget;

namespace tarnwick {

struct FileRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QString title;
    QString folder;       // where the dialog starts
    QString fileName;     // the name proposed
    QStringList filters;  // in Qt's form, "Text (*.txt)"
    int selectedFilter = 0;
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The path chosen, or nothing when the user cancelled. Open asks for an existing file;
    // Save asks before an existing file is replaced.
    virtual std::optional<QString> choose(QWidget* owner, const FileRequest& request) = 0;
};

class DialogFileChooser : public FileChooser {
public:
    std::optional<QString> choose(QWidget* owner, const FileRequest& request) override;
};

// A filter text of the program, "Text (*.txt)|*.txt|All (*.*)|*.*", as Qt's filters: the
// description without its own parenthesised patterns, then the patterns in parentheses
// separated by blanks, "*.*" written "*" (every file, as the program means it).
QStringList qtFileFilters(std::string_view filter);

}  // namespace tarnwick
