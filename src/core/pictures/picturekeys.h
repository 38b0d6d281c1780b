#pragma once

#include <QString>
#include <QStringView>

#include <optional>

struct DataFolders;

// The extension of every picture and logo the program saves.
inline constexpr auto kSavedPictureExtension = u".bmp";

// The base name of a fencer's picture file, from a name text of the form
// "Last, First Middle": the parts before and after the first comma joined,
// every blank removed. Further commas stay ("A, B, C" gives "AB,C").
QString pictureKey(QStringView nameText);
// The same key from a fencer's or competitor's last, first and middle name.
QString pictureKey(QStringView last, QStringView first, QStringView middle);
// A club's logo is named by its abbreviation, unchanged, blanks included.
inline QString logoKey(const QString &clubAbrev)
{
    return clubAbrev;
}

// Whether a key (a picture key, a club abbreviation, a list file's name)
// can name a file on this machine, a share or a server without reaching
// outside its folder: no "/", "\", control character, no ":" first (Qt's
// resource paths), and not "." or "..".
// Keys come from list files and strips, so every look-up and copy asks this
// first. The empty key passes: it only ever matches a name of its own.
bool isUsableFileKey(QStringView key);

// The first file of the folder whose name is the key, or the key, a dot and
// anything: a search for key + ".*". Names are matched without regard to
// letter case, as the picture folders often come from systems that do not
// tell case apart; of several matches the first in code-point order of the
// names wins. Only files count; an unreadable folder finds nothing. The
// result is the full path.
std::optional<QString> findPictureFile(const QString &folder, QStringView key);

// Where a fencer's picture, a club's logo and a country's flag are found.
std::optional<QString> findFencerPicture(const DataFolders &folders, QStringView key);
std::optional<QString> findClubLogo(const DataFolders &folders, QStringView clubAbrev);
// The flag's file name from the country list, with or without extension.
std::optional<QString> findFlag(const DataFolders &folders, QStringView flagFileName);

// The name a picture is saved under: folder, key and ".bmp".
QString savedPicturePath(const QString &folder, QStringView key);
