#pragma once
// The program's settings: an INI file "tarnwick.ini" in the user's configuration folder
// ($XDG_CONFIG_HOME/tarnwick, else ~/.config/tarnwick), readable by the user alone (mode 0600,
// the folder 0700). One named accessor per setting, with its default; nothing secret is kept.

#include <QByteArray>
#include <QSettings>
#include <QSize>
#include <QString>
#include <QVariant>

#include <memory>

namespace tarnwick {

class ProgramSettings {
public:
    // The file in the user's configuration folder, or the given one.
    explicit ProgramSettings(QString filePath = defaultFilePath());
    ~ProgramSettings();
    ProgramSettings(const ProgramSettings&) = delete;
    ProgramSettings& operator=(const ProgramSettings&) = delete;

    static QString defaultFilePath();
    const QString& filePath() const { return filePath_; }

    // How long an engine call runs before its progress window shows, in milliseconds.
    int engineProgressDelayMs() const;
    void setEngineProgressDelayMs(int milliseconds);

    // The longest text, in bytes, that the long-text window shows; a longer one is offered in
    // the text editor instead ("LongTextLimit", 16 MiB).
    qint64 longTextLimit() const;
    void setLongTextLimit(qint64 bytes);

    // The maker's web site that the contact dialog opens ("WebSite"); empty unless set.
    QString webSite() const;
    void setWebSite(const QString& address);

    // How the contact dialog names and reaches the maker ("MakerName", "MakerAddress", the
    // postal address, its lines separated by "\n", and "MakerEmail"); empty unless set.
    QString makerName() const;
    void setMakerName(const QString& name);
    QString makerAddress() const;
    void setMakerAddress(const QString& address);
    QString makerEmail() const;
    void setMakerEmail(const QString& address);

    // The frame's last size, place and maximised state, as QWidget::saveGeometry gives them
    // ("FrameGeometry"); empty before the first close.
    QByteArray frameGeometry() const;
    void setFrameGeometry(const QByteArray& geometry);

    // The last size of a child window of that form ("ChildSize/<form>"); invalid when none.
    QSize childSize(const QString& formName) const;
    void setChildSize(const QString& formName, const QSize& size);

    // The alias last chosen in the main window's alias box ("LastAlias"); empty when none.
    QString lastAlias() const;
    void setLastAlias(const QString& name);

    // Writes what was set to the file now (it is written at the latest when the object goes).
    void sync();

private:
    QVariant value(const char* key, const QVariant& defaultValue) const;
    void setValue(const char* key, const QVariant& value);
    QSettings& store() const;  // opened on first use, the file made private before Qt writes it

    QString filePath_;
    mutable std::unique_ptr<QSettings> store_;
};

}  // namespace tarnwick
