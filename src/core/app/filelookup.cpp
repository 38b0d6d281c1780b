/*
 * Builds file paths inside a folder, either by plain joining or by matching a name whatever its
 * letter case.
 */
#include "filelookup.h"

#include <QDirIterator>
#include <QFileInfo>

QString fileInFolder(const QString &folder, QStringView name)
{
    // No folder is the working folder, named so that ":x" stays relative.
    if (folder.isEmpty())
        return QStringLiteral("./") + name;
    return (folder.endsWith(u'/') ? folder : folder + u'/') + name;
}

QString pathIgnoringCase(const QString &folder, QStringView name)
{
    const QString base = folder.isEmpty() || folder.endsWith(u'/') ? folder : folder + u'/';
    const QString exact = base + name;
    // An empty name gives the folder with its separator, and an exact match skips the listing.
    if (name.isEmpty() || QFileInfo::exists(exact))
        return exact;

    QString found;
    QDirIterator it(folder.isEmpty() ? QStringLiteral(".") : folder,
                    QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString entry = it.nextFileInfo().fileName();
        // Every entry is checked, so the smallest matching name wins rather than the first one the
        // listing yields.
        if (entry.compare(name, Qt::CaseInsensitive) == 0 && (found.isEmpty() || entry < found))
            found = entry;
    }
    return found.isEmpty() ? exact : base + found;
}
