#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class Database;

inline constexpr auto kDeleteDatabaseCaption = u"Delete All Fencer and Club Data";
inline constexpr auto kDeleteQuestionPrompt =
    u"Really? The current data files will be saved and re-named with the current date and time.";
inline constexpr auto kDeleteQuestionTitle = u"Delete existing Fencer and Club data?";

// The local date and time a delete stamps its backups with.
using DateTimeSource = std::function<QDateTime()>;

// "yyyy-MM-dd_HH-mm_": what a backup's name starts with.
QString backupStamp(const QDateTime &when);

// The backup name of a database file for a delete at the given time:
// stamp and file name, or, when that name was taken by an earlier delete in
// the same minute, stamp, a counter from 2 up, "_" and file name
// ("2024-03-09_14-05_2_fencers.csv"). The counter is the first one free for
// every file name given, so the backups of one delete share their name.
QStringList backupNames(const QString &dataFolder, const QDateTime &when, const QStringList &fileNames);

struct DatabaseDeleteResult
{
    QStringList backups;  // full paths of the backups made
    QStringList failures; // database files that kept their names
};

// "Delete All Fencer and Club Data", after the user agreed: "fencers.csv"
// and "clubs.csv", where they exist, are renamed to their backup names; the
// fencer and club lists are emptied and their count labels show 0. Backups
// of earlier deletes are never touched. A rename that fails leaves its file
// where it was (the next save overwrites it) and the delete goes on. The
// country list and the unsaved flag stay as they were.
DatabaseDeleteResult deleteFencerAndClubData(Database &database, const QString &dataFolder,
                                             const DateTimeSource &now = &QDateTime::currentDateTime);
