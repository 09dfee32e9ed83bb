/*
 * Puts an HTML file on the clipboard and starts the browser with a web address. Engine errors
 * raised on the way are shown as messages and go no further.
 */
#include "common/system/browser_automation.h"

#include "common/framework/program_context.h"
#include "common/helpers/file_helpers.h"
#include "common/system/shell_commands.h"

#include "automation/engine_error.h"
#include "automation/vb_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextDocument>

#include <memory>

namespace tarnwick {

void CopyHtmlToClipboard(ui::UserInterface& userInterface, const std::string& file) {
    if (automation::InStr(automation::UCase(file), ".HTM") == 0) return;
    try {
        // The file is read before the clipboard is touched, so a failed read leaves the old
        // clipboard content in place.
        const QString html = QString::fromStdString(ReadTextFile(file));
        QTextDocument page;
        page.setHtml(html);
        auto data = std::make_unique<QMimeData>();
        data->setHtml(html);
        // The document renders the HTML, so a program that takes only plain text gets the readable
        // words without the tags.
        data->setText(page.toPlainText());
        QGuiApplication::clipboard()->clear();
        // The clipboard takes ownership of the data, hence the release.
        QGuiApplication::clipboard()->setMimeData(data.release());
    } catch (const automation::EngineError& error) {
        userInterface.message(error.description());
    }
}

void OpenHiddenBrowser() {}

bool HiddenBrowserIsOpen() { return true; }

void CloseHiddenBrowser() {}

void OpenWebSite(ProgramContext& context, const std::string& address) {
    const std::string site = address.empty() ? context.settings().webSite().toStdString() : address;
    if (site.empty()) return;  // no address is set: the items that lead here are disabled
    try {
        StartAppPathProgram("IEXPLORE.EXE", site);
    } catch (const automation::EngineError& error) {
        context.userInterface().message(error.description());
    }
}

}  // namespace tarnwick
