#include "leftoversweep.h"

#include "core/app/filegroupwrite.h"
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

// The ".XXXXXX" both kinds of temporary end with.
constexpr qsizetype kSuffixLength = 7;

void sweepFolder(const QString &folder, const QStringList &nameFilters,
                 const std::function<bool(QStringView)> &isLeftover, const QDateTime &startedAt,
                 QStringList &removed)
{
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    // Only names the filters let through are looked at more closely, so a
    // folder of many pictures costs one listing.
    const QStringList names =
        dir.entryList(nameFilters, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (!isLeftover(name))
            continue;
        const QFileInfo info(dir.filePath(name));
        if (info.isSymLink() || !info.isFile() || info.lastModified() >= startedAt)
            continue;
        if (QFile::remove(info.filePath()))
            removed.append(info.filePath());
    }
}

} // namespace

bool isDataFolderLeftover(QStringView entry)
{
    return isStagedTemporaryName(entry, kFencersFileName) || isStagedTemporaryName(entry, kClubsFileName) ||
           isStagedTemporaryName(entry, kDefaultsFileName, Qt::CaseInsensitive) ||
           isStagedTemporaryName(entry, kFtpDefaultsFileName, Qt::CaseInsensitive);
}

bool isSoundFolderLeftover(QStringView entry)
{
    return isStagedTemporaryName(entry, kSoundsFileName, Qt::CaseInsensitive);
}

bool isListsFolderLeftover(QStringView entry)
{
    if (entry.size() <= kSuffixLength)
        return false;
    const QStringView list = entry.chopped(kSuffixLength);
    return list.size() > QStringView(kListFileExtension).size() && list.endsWith(kListFileExtension) &&
           isStagedTemporaryName(entry, list);
}

bool isPictureFolderLeftover(QStringView entry)
{
    // "~" + picture + ".xxxxxx", the picture's name at least one character.
    if (entry.size() <= kSuffixLength + 1)
        return false;
    return isTemporaryNameOf(entry, entry.sliced(1, entry.size() - 1 - kSuffixLength));
}

QStringList sweepLeftoverTemporaries(const DataFolders &folders, const QDateTime &startedAt)
{
    QStringList removed;
    sweepFolder(folders.dataFolder, {u"*.csv.*"_s, u"*.kub.*"_s}, isDataFolderLeftover, startedAt, removed);
    sweepFolder(folders.soundFolder, {u"*.kub.*"_s}, isSoundFolderLeftover, startedAt, removed);
    sweepFolder(folders.listsFolder(), {u"*.kpx.*"_s}, isListsFolderLeftover, startedAt, removed);
    for (const QString &folder : {folders.fencerImagesFolder(), folders.clubLogosFolder()})
        sweepFolder(folder, {u"~*"_s}, isPictureFolderLeftover, startedAt, removed);
    return removed;
}
