/*
 * Removes at start-up the temporary files that interrupted saves left in the program's folders.
 * sweepLeftoverTemporaries() runs sweepFolder() once per folder, each time with that folder's own
 * shape test. sweepFolder() lists only names that begin with "~" and hold the mark. It then
 * applies the shape test, then checks that the entry is a real regular file older than startedAt,
 * and only then deletes it. Every path it deletes is appended to one shared list, in folder order.
 */
#include "leftoversweep.h"

#include "core/app/settingsfiles.h"
#include "core/database/databasefiles.h"
#include "core/lists/listfile.h"
#include "core/pictures/graphicslocations.h"
#include "core/shares/sharetempname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

void sweepFolder(const QString &folder, const std::function<bool(QStringView)> &isLeftover,
                 const QDateTime &startedAt, QStringList &removed)
{
    // QDir with an empty path is the current directory, so without this return the working
    // directory would be swept.
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    // Only marked names are looked at more closely, so a folder of many
    // pictures costs one listing.
    const QStringList names = dir.entryList({u"~*"_s + kTemporaryMark + u'*'},
                                            QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (!isLeftover(name))
            continue;
        const QFileInfo info(dir.filePath(name));
        // QFileInfo::isFile() is true for a link to a file, so the link test comes first. A file
        // changed at or after startedAt may be a save in progress.
        if (info.isSymLink() || !info.isFile() || info.lastModified() >= startedAt)
            continue;
        // A file that cannot be removed is left out of the list, and the sweep goes on.
        if (QFile::remove(info.filePath()))
            removed.append(info.filePath());
    }
}

// The name the temporary was made for: between the "~" and the mark.
QStringView namePart(QStringView entry)
{
    // A name no longer than the overhead yields an empty view, which every caller below rejects.
    return entry.size() > kTemporaryNameOverhead ? entry.sliced(1, entry.size() - kTemporaryNameOverhead)
                                                 : QStringView();
}

} // namespace

bool isDataFolderLeftover(QStringView entry)
{
    return isTemporaryNameOf(entry, kFencersFileName, Qt::CaseSensitive) ||
           isTemporaryNameOf(entry, kClubsFileName, Qt::CaseSensitive) ||
           isTemporaryNameOf(entry, kDefaultsFileName) || isTemporaryNameOf(entry, kFtpDefaultsFileName);
}

bool isSoundFolderLeftover(QStringView entry)
{
    return isTemporaryNameOf(entry, kSoundsFileName);
}

bool isListsFolderLeftover(QStringView entry)
{
    const QStringView list = namePart(entry);
    // The name part must be longer than the extension, so a name part that is just ".kpx" is not
    // taken.
    return list.size() > QStringView(kListFileExtension).size() && list.endsWith(kListFileExtension) &&
           isTemporaryNameOf(entry, list, Qt::CaseSensitive);
}

bool isPictureFolderLeftover(QStringView entry)
{
    const QStringView picture = namePart(entry);
    // Picture files may have any name, so any non-empty name part counts.
    return !picture.isEmpty() && isTemporaryNameOf(entry, picture);
}

QStringList sweepLeftoverTemporaries(const DataFolders &folders, const QDateTime &startedAt)
{
    QStringList removed;
    sweepFolder(folders.dataFolder, isDataFolderLeftover, startedAt, removed);
    sweepFolder(folders.soundFolder, isSoundFolderLeftover, startedAt, removed);
    sweepFolder(folders.listsFolder(), isListsFolderLeftover, startedAt, removed);
    for (const QString &folder : {folders.fencerImagesFolder(), folders.clubLogosFolder()})
        sweepFolder(folder, isPictureFolderLeftover, startedAt, removed);
    return removed;
}
