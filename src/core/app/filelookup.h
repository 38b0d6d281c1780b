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
