#pragma once

#include <QString>
#include <QStringView>

// Files that users bring from Windows PCs keep whatever letter case they had
// there ("SOUNDS.KUB", "On_Saber.WAV"), and Windows finds them under any case.
// The path of `name` in `folder` found that way: the exact name first, then an
// entry whose name differs only in letter case (of several, the first in
// code-point order, so the choice never changes between runs). Where neither
// exists, the path with the name as given, so a writer creates it.
QString pathIgnoringCase(const QString &folder, QStringView name);

// The path of `name` in `folder`, joined as plain text. QDir::filePath() would
// return a name it reads as absolute unchanged: ":x" is one of Qt's resource
// paths and "/x" the root's, so a name from a listing or a user would leave
// its folder. The name itself is the caller's to check (no "/", not "..").
QString fileInFolder(const QString &folder, QStringView name);
