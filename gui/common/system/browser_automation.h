#pragma once
// The browser's share of the program: HTML put on the clipboard as rendered content, and the
// maker's web site opened in the user's browser. The hidden browser of the copy format "HTML"
// needs no process of its own here: the clipboard takes HTML directly, so it is always open.

#include "ui/user_interface.h"

#include <string>

namespace tarnwick {

class ProgramContext;

// Puts the HTML file on the clipboard as HTML, with its plain text beside it; a file whose name
// holds neither ".HTM" nor ".HTML" (any case) is left alone. A failure is shown.
void CopyHtmlToClipboard(ui::UserInterface& userInterface, const std::string& file);

void OpenHiddenBrowser();
bool HiddenBrowserIsOpen();
void CloseHiddenBrowser();

// Opens the address (the setting "WebSite" when it is empty) in the browser; a failure is shown.
void OpenWebSite(ProgramContext& context, const std::string& address = {});

}  // namespace tarnwick
