/*
 * Stores the program's settings in an INI file that only its owner may read or write. The typed
 * getters and setters all go through value() and setValue(), which open the QSettings on first
 * use. A write first makes sure that a private file exists, and sync() sets the permissions again
 * after writing.
 */
#include "common/framework/program_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarnwick {
namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The folder (0700) and an empty file (0600) before QSettings first writes: it keeps the
// permissions of the file it replaces.
void preparePrivateFile(const QString& path) {
    const QFileInfo info(path);
    QDir folder = info.dir();
    // mkpath also makes missing parent folders, but only the last folder gets these permissions,
    // and only when it was made here. Its owner needs the execute bit to enter it.
    if (!folder.exists() && folder.mkpath(QStringLiteral(".")))
        QFile::setPermissions(folder.path(), kOwnerOnly | QFileDevice::ExeOwner);
    if (!info.exists()) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.close();
    }
    QFile::setPermissions(path, kOwnerOnly);
}

}  // namespace

ProgramSettings::ProgramSettings(QString filePath) : filePath_(std::move(filePath)) {}

ProgramSettings::~ProgramSettings() {
    // QSettings would write pending changes on its own when destroyed; going through sync() also
    // renews the permissions. With no store opened, the file is left alone.
    if (store_) sync();
}

QString ProgramSettings::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tarnwick/tarnwick.ini");
}

// The default of 400 ms stands in only for a missing key: stored text that is not a number reads
// as 0.
int ProgramSettings::engineProgressDelayMs() const { return value("EngineProgressDelay", 400).toInt(); }

void ProgramSettings::setEngineProgressDelayMs(int milliseconds) { setValue("EngineProgressDelay", milliseconds); }

// The default is 16 * 1024 * 1024 = 16777216 bytes; qint64 keeps larger limits from being cut to
// an int.
qint64 ProgramSettings::longTextLimit() const { return value("LongTextLimit", qint64{16} * 1024 * 1024).toLongLong(); }

void ProgramSettings::setLongTextLimit(qint64 bytes) { setValue("LongTextLimit", bytes); }

QString ProgramSettings::webSite() const { return value("WebSite", QString()).toString(); }

void ProgramSettings::setWebSite(const QString& address) { setValue("WebSite", address); }

QString ProgramSettings::makerName() const { return value("MakerName", QString()).toString(); }

void ProgramSettings::setMakerName(const QString& name) { setValue("MakerName", name); }

QString ProgramSettings::makerAddress() const { return value("MakerAddress", QString()).toString(); }

void ProgramSettings::setMakerAddress(const QString& address) { setValue("MakerAddress", address); }

QString ProgramSettings::makerEmail() const { return value("MakerEmail", QString()).toString(); }

void ProgramSettings::setMakerEmail(const QString& address) { setValue("MakerEmail", address); }

void ProgramSettings::sync() {
    store().sync();
    QFile::setPermissions(filePath_, kOwnerOnly);
}

QByteArray ProgramSettings::frameGeometry() const { return value("FrameGeometry", QByteArray()).toByteArray(); }

void ProgramSettings::setFrameGeometry(const QByteArray& geometry) { setValue("FrameGeometry", geometry); }

QSize ProgramSettings::childSize(const QString& formName) const {
    // The slash makes a group, so the form "DlgA" is kept as DlgA under [ChildSize]. The temporary
    // string lives until the call ends, which keeps c_str() valid. A form with no stored size
    // gives an invalid QSize.
    return value(("ChildSize/" + formName.toStdString()).c_str(), QSize()).toSize();
}

void ProgramSettings::setChildSize(const QString& formName, const QSize& size) {
    setValue(("ChildSize/" + formName.toStdString()).c_str(), size);
}

QString ProgramSettings::lastAlias() const { return value("LastAlias", QString()).toString(); }

void ProgramSettings::setLastAlias(const QString& name) { setValue("LastAlias", name); }

QVariant ProgramSettings::value(const char* key, const QVariant& defaultValue) const {
    return store().value(QLatin1String(key), defaultValue);
}

void ProgramSettings::setValue(const char* key, const QVariant& value) {
    // Checked at each write, not just the first, so a file deleted during the run is made again
    // with its permissions before QSettings writes.
    if (!QFileInfo::exists(filePath_)) preparePrivateFile(filePath_);
    store().setValue(QLatin1String(key), value);
}

QSettings& ProgramSettings::store() const {
    // Opened late, so an object that is never read or written creates no QSettings and its
    // destructor has nothing to sync.
    if (!store_) store_ = std::make_unique<QSettings>(filePath_, QSettings::IniFormat);
    return *store_;
}

}  // namespace tarnwick
