#include "common/dialogs/file_chooser.h"

#include "automation/vb_text.h"

#include <QAbstractFileIconProvider>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>

namespace tarnwick {
namespace {

QString qtPatterns(std::string_view patterns) {
    QStringList list;
    for (const std::string& pattern : automation::Split(patterns, ";")) {
        const std::string trimmed = automation::Trim(pattern);
        if (!trimmed.empty()) list << (trimmed == "*.*" ? QStringLiteral("*") : QString::fromStdString(trimmed));
    }
    return list.isEmpty() ? QStringLiteral("*") : list.join(' ');
}

QString descriptionWithoutPatterns(const std::string& description) {
    QString text = QString::fromStdString(automation::Trim(description));
    if (text.endsWith(')')) {
        const qsizetype open = text.lastIndexOf('(');
        if (open >= 0) text = text.left(open).trimmed();
    }
    return text;
}

// Icons and kinds of the listed files by their names alone. Qt's own provider reads the first
// bytes of a file whose name does not tell its kind ("lab.db"), and a file opened and closed
// anywhere in the process loses the process's SQLite locks on it (automation/file_check.h):
// listing the folder of an open alias must not do that.
class NameOnlyIconProvider : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QAbstractFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override {
        return QAbstractFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QAbstractFileIconProvider::type(info);
        return mimeTypes_.mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
    }

private:
    QMimeDatabase mimeTypes_;
};

}  // namespace

std::optional<QString> DialogFileChooser::choose(QWidget* owner, const FileRequest& request) {
    NameOnlyIconProvider icons;  // outlives the dialog, whose listing thread asks it
    QFileDialog dialog(owner, request.title, request.folder);
    dialog.setObjectName(QStringLiteral("CommonDialog1"));
    dialog.setIconProvider(&icons);
    const bool open = request.mode == FileRequest::Mode::Open;
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.filters.isEmpty()) {
        dialog.setNameFilters(request.filters);
        dialog.selectNameFilter(request.filters.value(request.selectedFilter, request.filters.first()));
    }
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

QStringList qtFileFilters(std::string_view filter) {
    QStringList filters;
    const std::vector<std::string> parts = automation::Split(filter, "|");
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        const std::string_view patterns = i + 1 < parts.size() ? std::string_view(parts[i + 1]) : std::string_view();
        QString description = descriptionWithoutPatterns(parts[i]);
        const QString qt = qtPatterns(patterns);
        filters << (description.isEmpty() ? QStringLiteral("(%1)").arg(qt)
                                          : QStringLiteral("%1 (%2)").arg(description, qt));
    }
    return filters;
}

}  // namespace tarnwick
