/*
 * Turns a toolbar key into an icon by way of a fixed table. The lookup walks the rows from the top
 * and asks the icon theme for the row's name, passing a picture of the current style as the
 * fallback. This code keeps no icons itself, so each call asks the theme and style again.
 */
#include "main/image_list.h"

#include <QApplication>
#include <QStyle>

#include <array>

namespace tarnwick {
namespace {

// One row of the table: the key callers pass, the name looked up in the icon theme and the style
// picture that stands in when the theme lacks that name. Plain literals allow the table to be
// constexpr.
struct Picture {
    const char* key;
    const char* themeName;
    QStyle::StandardPixmap fallback;
};

// Keys have to be unique, because the first match wins. Theme names may repeat: "saveW" and
// "saveR" both ask for "document-save" and differ only in their fallback. The array's length is
// deduced, so a new row needs no count changed.
constexpr std::array kPictures{
    Picture{"addA", "list-add", QStyle::SP_FileDialogNewFolder},
    Picture{"delA", "list-remove", QStyle::SP_TrashIcon},
    Picture{"saveW", "document-save", QStyle::SP_DialogSaveButton},
    Picture{"loadW", "document-open", QStyle::SP_DialogOpenButton},
    Picture{"cut", "edit-cut", QStyle::SP_DialogDiscardButton},
    Picture{"paste", "edit-paste", QStyle::SP_FileLinkIcon},
    Picture{"copy", "edit-copy", QStyle::SP_FileIcon},
    Picture{"clear", "edit-clear", QStyle::SP_DialogResetButton},
    Picture{"exeQ", "system-run", QStyle::SP_MediaPlay},
    Picture{"exeB", "media-playback-start", QStyle::SP_MediaSeekForward},
    Picture{"saveQ", "document-save-as", QStyle::SP_DialogSaveButton},
    Picture{"loadQ", "document-open-recent", QStyle::SP_DialogOpenButton},
    Picture{"nextR", "go-next", QStyle::SP_ArrowRight},
    Picture{"filter", "view-filter", QStyle::SP_FileDialogContentsView},
    Picture{"sort", "view-sort-ascending", QStyle::SP_ArrowUp},
    Picture{"saveR", "document-save", QStyle::SP_DriveFDIcon},
    Picture{"picture", "image-x-generic", QStyle::SP_DesktopIcon},
    Picture{"newT", "document-new", QStyle::SP_FileDialogNewFolder},
    Picture{"check", "dialog-ok-apply", QStyle::SP_DialogApplyButton},
    Picture{"serveD", "network-transmit", QStyle::SP_ArrowForward},
    Picture{"task", "appointment-new", QStyle::SP_FileDialogDetailedView},
    Picture{"find", "edit-find", QStyle::SP_FileDialogContentsView},
    Picture{"switch", "view-refresh", QStyle::SP_BrowserReload},
    Picture{"helpTP", "help-contents", QStyle::SP_DialogHelpButton},
    Picture{"supportTP", "help-about", QStyle::SP_MessageBoxInformation},
    Picture{"copyDB", "edit-copy", QStyle::SP_DriveHDIcon},
    Picture{"refresh", "view-refresh", QStyle::SP_BrowserReload},
    Picture{"RiRoro", "document-properties", QStyle::SP_FileDialogInfoView},
    Picture{"RuZuzad", "document-edit", QStyle::SP_FileDialogDetailedView},
    Picture{"EzR", "document-properties", QStyle::SP_FileDialogInfoView},
    Picture{"EzW", "document-edit", QStyle::SP_FileDialogDetailedView},
    Picture{"lt", "go-previous", QStyle::SP_ArrowLeft},
};

}  // namespace

QIcon ImageListPicture(const QString& key) {
    for (const Picture& picture : kPictures) {
        // The whole key is compared, with case: "copy" does not match the "copyDB" row, and "Cut"
        // matches nothing.
        if (key != QLatin1String(picture.key)) continue;
        // The style belongs to the application object, so this must not be called before
        // QApplication exists, for instance from a static initialiser.
        const QIcon fallback = QApplication::style()->standardIcon(picture.fallback);
        return QIcon::fromTheme(QLatin1String(picture.themeName), fallback);
    }
    // An unknown key is not reported; the caller just gets an icon that draws nothing.
    return {};
}

}  // namespace tarnwick
