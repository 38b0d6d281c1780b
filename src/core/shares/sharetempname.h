#pragma once

#include <QString>
#include <QStringView>

// A copy to a share first writes "~" + name + "." + six random lower-case
// letters or digits, then renames that over the name. The shape is strict so
// that clearing the leftovers of a cut copy only ever meets our own files:
// "~photo.jpg.k3x9qz" belongs to photo.jpg, "~photo.jpg2.k3x9qz" does not.
QString temporaryNameFor(QStringView name);

// The length of the random part of such a name.
inline constexpr qsizetype kShareTemporarySuffixLength = 6;

// Whether `entry` has the shape temporaryNameFor(name) gives, ignoring letter
// case as the shares do.
bool isTemporaryNameOf(QStringView entry, QStringView name);

// Puts a finished local temporary file in the target's place in one step,
// replacing the file there (QFile::rename() would refuse to). On failure the
// temporary is removed. The reason it failed, or "" when it worked.
QString renameOverTarget(const QString &temporary, const QString &target);
