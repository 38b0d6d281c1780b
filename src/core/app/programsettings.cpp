#include "programsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

// What Qt puts in place of an organisation name that was never set.
constexpr auto kUnsetOrganizationName = u"Unknown Organization";

QString settingsFileOf(QStringView organization)
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, organization.toString(),
                     QString::fromUtf16(kApplicationName))
        .fileName();
}

bool isThere(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

void setProgramNames()
{
    QCoreApplication::setOrganizationName(QString::fromUtf16(kOrganizationName));
    QCoreApplication::setApplicationName(QString::fromUtf16(kApplicationName));
}

SettingsMove moveSettingsFromOldPlace()
{
    const QString newPath = settingsFileOf(kOrganizationName);
    const QString oldPath = settingsFileOf(kUnsetOrganizationName);
    if (isThere(newPath) || !isThere(oldPath))
        return {};
    const QString newFolder = QFileInfo(newPath).absolutePath();
    if (!QDir().mkpath(newFolder))
        return {false, u"the folder %1 cannot be made"_s.arg(newFolder)};
    QFile old(oldPath);
    // rename() never replaces a file that appeared meanwhile.
    if (!old.rename(newPath))
        return {false, old.errorString()};
    // The old folder goes too, unless something else lives there.
    QDir().rmdir(QFileInfo(oldPath).absolutePath());
    return {true, {}};
}

void prepareProgramSettings()
{
    setProgramNames();
    if (const SettingsMove move = moveSettingsFromOldPlace(); !move.error.isEmpty())
        qWarning("The earlier settings were not moved: %s", qUtf8Printable(move.error));
}
