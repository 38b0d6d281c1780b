/*
 * Moves the fencer and club files aside under time-stamped backup names and empties the two lists.
 * backupNames chooses one stamp, with a counter when needed, that is free for every given file at
 * once. deleteFencerAndClubData collects the files present, renames each one to its backup, and
 * reports each rename as a backup or a failure.
 */
#include "databasedelete.h"

#include "database.h"
#include "databasefiles.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString backupStamp(const QDateTime &when)
{
    return when.toString(u"yyyy-MM-dd_HH-mm_"_s);
}

QStringList backupNames(const QString &dataFolder, const QDateTime &when, const QStringList &fileNames)
{
    const QString stamp = backupStamp(when);
    auto namesFor = [&](const QString &prefix) {
        QStringList names;
        for (const QString &fileName : fileNames)
            names.append(prefix + fileName);
        return names;
    };
    auto allFree = [&](const QStringList &names) {
        for (const QString &name : names) {
            // A dangling link counts as taken too: renaming onto it would
            // replace it.
            const QFileInfo info(dataFolder + name);
            if (info.exists() || info.isSymLink())
                return false;
        }
        return true;
    };
    QStringList names = namesFor(stamp);
    // If the stamp followed by "fencers.csv" exists, the next try is the stamp, "2_" and the file
    // name, then "3_", and so on, each time for all names together, so one taken name moves every
    // backup to the same counter.
    for (int counter = 2; !allFree(names); ++counter)
        names = namesFor(stamp % QString::number(counter) % u'_');
    return names;
}

DatabaseDeleteResult deleteFencerAndClubData(Database &database, const QString &dataFolder,
                                             const DateTimeSource &now)
{
    QStringList present;
    for (const auto fileName : {kFencersFileName, kClubsFileName}) {
        if (QFileInfo(dataFolder + fileName).isFile())
            present.append(QString::fromUtf16(fileName));
    }

    DatabaseDeleteResult result;
    if (!present.isEmpty()) {
        // The clock is read once for the whole delete, so both backups carry the same stamp.
        const QStringList backups = backupNames(dataFolder, now(), present);
        for (qsizetype i = 0; i < present.size(); ++i) {
            const QString backup = dataFolder + backups[i];
            // QFile::rename never replaces an existing file, so a backup
            // that appeared meanwhile is safe too.
            if (QFile::rename(dataFolder + present[i], backup))
                result.backups.append(backup);
            else
                result.failures.append(dataFolder + present[i]);
        }
    }

    // The lists are emptied even when a rename failed, and the labels then show their count of 0.
    database.fencers().clear();
    database.clubs().clear();
    database.updateFencerCount();
    database.updateClubCount();
    return result;
}
