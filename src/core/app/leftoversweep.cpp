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

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The ".XXXXXX" each kind of temporary ends with.
constexpr qsizetype kStagedEnding = 1 + kTemporarySuffixLength;
constexpr qsizetype kShareEnding = 1 + kShareTemporarySuffixLength;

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

// A user may keep a copy as "fencers.csv.backup" or "Pool A.kpx.241217":
// the temporaries' shape, but a word or a number after the dot. A random
// suffix reads like that about once in sixty, and such a leftover is only
// clutter, where a removed copy of the user's would be lost work.
bool readsAsWordOrNumber(QStringView entry)
{
    const QStringView suffix = entry.last(kTemporarySuffixLength);
    const auto all = [suffix](qsizetype from, auto test) {
        return std::all_of(suffix.begin() + from, suffix.end(), test);
    };
    const auto lower = [](QChar c) {
        return c >= u'a' && c <= u'z';
    };
    const auto upper = [](QChar c) {
        return c >= u'A' && c <= u'Z';
    };
    const auto digit = [](QChar c) {
        return c >= u'0' && c <= u'9';
    };
    return all(0, digit) || all(0, upper) || (all(1, lower) && (lower(suffix[0]) || upper(suffix[0])));
}

bool isStagedLeftover(QStringView entry, QStringView targetName,
                      Qt::CaseSensitivity nameCase = Qt::CaseSensitive)
{
    return isStagedTemporaryName(entry, targetName, nameCase) && !readsAsWordOrNumber(entry);
}

} // namespace

bool isDataFolderLeftover(QStringView entry)
{
    return isStagedLeftover(entry, kFencersFileName) || isStagedLeftover(entry, kClubsFileName) ||
           isStagedLeftover(entry, kDefaultsFileName, Qt::CaseInsensitive) ||
           isStagedLeftover(entry, kFtpDefaultsFileName, Qt::CaseInsensitive);
}

bool isSoundFolderLeftover(QStringView entry)
{
    return isStagedLeftover(entry, kSoundsFileName, Qt::CaseInsensitive);
}

bool isListsFolderLeftover(QStringView entry)
{
    if (entry.size() <= kStagedEnding)
        return false;
    const QStringView list = entry.chopped(kStagedEnding);
    return list.size() > QStringView(kListFileExtension).size() && list.endsWith(kListFileExtension) &&
           isStagedLeftover(entry, list);
}

bool isPictureFolderLeftover(QStringView entry)
{
    // "~" + picture + ".xxxxxx", the picture's name at least one character.
    if (entry.size() <= kShareEnding + 1)
        return false;
    return isTemporaryNameOf(entry, entry.sliced(1, entry.size() - 1 - kShareEnding));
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
