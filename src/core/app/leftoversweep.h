#pragma once

#include "datafolders.h"

#include <QDateTime>
#include <QStringList>
#include <QStringView>

// A save writes a temporary file beside its file and renames it over that
// file; a crash or a kill in between leaves the temporary behind, and nothing
// else ever removes it. The program clears them when it starts, and only
// them: names with the program's own mark (temporaryNameFor()), of a file
// that some writer saves in that folder, that are regular files, and older
// than the start, so a save that another running copy of the program is
// making right now keeps its file. A name without the mark is never taken,
// whatever it looks like: copies the user made stay, and so do temporaries
// of earlier versions, which had no mark.
//
//   data folder     "~fencers.csv.smtmp-xxxxxx", "~clubs.csv.smtmp-xxxxxx",
//                   "~defaults.kub.smtmp-xxxxxx", "~FtpDefaults.kub.smtmp-xxxxxx"
//   sounds          "~sounds.kub.smtmp-xxxxxx"
//   Lists           "~<list>.kpx.smtmp-xxxxxx"
//   picture folders "~<picture>.smtmp-xxxxxx" (picture store, synchronisation)
//
// The .kub files are written under whatever letter case they already have.
// Symbolic links are never touched. Returns the paths of the files removed.
QStringList sweepLeftoverTemporaries(const DataFolders &folders, const QDateTime &startedAt);

// The shapes on their own, for a name in the given folder.
bool isDataFolderLeftover(QStringView entry);
bool isSoundFolderLeftover(QStringView entry);
bool isListsFolderLeftover(QStringView entry);
bool isPictureFolderLeftover(QStringView entry);
