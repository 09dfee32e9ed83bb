#include "common/dialogs/file_chooser.h"

#include "automation/vb_text.h"

#include <QFileDialog>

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

}  // namespace

std::optional<QString> DialogFileChooser::choose(QWidget* owner, const FileRequest& request) {
    QFileDialog dialog(owner, request.title, request.folder);
    dialog.setObjectName(QStringLiteral("CommonDialog1"));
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
        filters << (description.isEmpty() ? QStringLiteral("(%1)").arg(qt) : QStringLiteral("%1 (%2)").arg(description, qt));
    }
    return filters;
}

}  // namespace tarnwick
