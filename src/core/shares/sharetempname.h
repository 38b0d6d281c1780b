#pragma once

#include <QString>
#include <QStringView>

// Every save and every copy to a share first writes "~" + name + ".smtmp-" +
// six random lower-case letters or digits beside the name, then renames that
// over the name. The mark ".smtmp-" (this program's temporary) is what tells
// such a file from a copy the user made, whatever that copy is called: the
// start-up sweep and the clearing of a cut copy's remains take only names
// that carry it, and only for the one name: "~photo.jpg.smtmp-k3x9qz"
// belongs to photo.jpg, "~photo.jpg2.smtmp-k3x9qz" and "~photo.jpg.k3x9qz"
// do not. The "~" keeps the file out of every picture look-up (key + ".*").
QString temporaryNameFor(QStringView name);

// The mark, and the length of the random part after it.
inline constexpr QStringView kTemporaryMark = u".smtmp-";
inline constexpr qsizetype kShareTemporarySuffixLength = 6;
// What a temporary's name adds to the name: the "~", the mark, the random part.
inline constexpr qsizetype kTemporaryNameOverhead = 1 + kTemporaryMark.size() + kShareTemporarySuffixLength;
// A picture name of 240 characters still has a temporary within the 255
// bytes a file name may have here, on a Windows share and on FTP servers.
static_assert(240 + kTemporaryNameOverhead <= 255);

// Whether `entry` has the shape temporaryNameFor(name) gives. The mark and
// the random part ignore letter case, as the shares do; the name does too
// unless asked otherwise.
bool isTemporaryNameOf(QStringView entry, QStringView name,
                       Qt::CaseSensitivity nameCase = Qt::CaseInsensitive);

// Puts a finished local temporary file in the target's place in one step,
// replacing the file there (QFile::rename() would refuse to). On failure the
// temporary is removed. The reason it failed, or "" when it worked.
QString renameOverTarget(const QString &temporary, const QString &target);
