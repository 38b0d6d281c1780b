#pragma once

#include "datafolders.h"

#include <QDateTime>
#include <QStringList>
#include <QStringView>

// A save writes a temporary file beside its file and renames it over that
// file; a crash or a kill in between leaves the temporary behind, and nothing
// else ever removes it. The program clears them when it starts, and only
// them: each writer's exact name shape, in the folder that writer saves into,
// and only files older than the start, so a save that another running copy
// of the program is making right now keeps its file.
//
//   data folder     "fencers.csv.XXXXXX", "clubs.csv.XXXXXX" (FileGroupWrite),
//                   "defaults.kub.XXXXXX", "FtpDefaults.kub.XXXXXX" (QSaveFile)
//   sounds          "sounds.kub.XXXXXX"
//   Lists           "<list>.kpx.XXXXXX"
//   picture folders "~<picture>.xxxxxx" (picture store, synchronisation)
//
// The .kub files are written under whatever letter case they already have.
// Symbolic links are never touched. Returns the paths of the files removed.
QStringList sweepLeftoverTemporaries(const DataFolders &folders, const QDateTime &startedAt);

// The shapes on their own, for a name in the given folder.
bool isDataFolderLeftover(QStringView entry);
bool isSoundFolderLeftover(QStringView entry);
bool isListsFolderLeftover(QStringView entry);
bool isPictureFolderLeftover(QStringView entry);
