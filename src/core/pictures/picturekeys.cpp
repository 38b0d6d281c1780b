/*
 * Builds the file names fencer pictures and club logos are stored under, finds an existing picture
 * for a key, and screens keys before they name files. A fencer's key joins the name parts with
 * every blank dropped. findPictureFile() reads the folder again on each call and keeps the
 * smallest matching name.
 */
#include "picturekeys.h"

#include "core/app/datafolders.h"

#include <QDirIterator>

QString pictureKey(QStringView nameText)
{
    QString key;
    // Only the first comma splits: "Smith, John Paul" gives "Smith" and " John Paul", which become
    // "SmithJohnPaul" once the blanks go.
    const qsizetype comma = nameText.indexOf(u',');
    if (comma < 0)
        key = nameText.toString();
    else
        key = nameText.first(comma) % nameText.sliced(comma + 1);
    key.remove(u' ');
    return key;
}

QString pictureKey(QStringView last, QStringView first, QStringView middle)
{
    QString key = last % first % middle;
    key.remove(u' ');
    return key;
}

std::optional<QString> findPictureFile(const QString &folder, QStringView key)
{
    std::optional<QString> first;
    QDirIterator it(folder, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (!name.startsWith(key, Qt::CaseInsensitive))
            continue;
        // startsWith has made the name at least as long as the key, so this index is in range. Key
        // "Ann" matches "ann.bmp" and "ANN", but not "Anna.bmp".
        if (name.size() != key.size() && name[key.size()] != u'.')
            continue;
        // Keeping the smallest name makes the result independent of the order the folder is listed
        // in.
        if (!first || name < *first)
            first = name;
    }
    if (!first)
        return std::nullopt;
    return folder + *first;
}

std::optional<QString> findFencerPicture(const DataFolders &folders, QStringView key)
{
    return findPictureFile(folders.fencerImagesFolder(), key);
}

std::optional<QString> findClubLogo(const DataFolders &folders, QStringView clubAbrev)
{
    return findPictureFile(folders.clubLogosFolder(), clubAbrev);
}

std::optional<QString> findFlag(const DataFolders &folders, QStringView flagFileName)
{
    return findPictureFile(folders.flagFolder, flagFileName);
}

QString savedPicturePath(const QString &folder, QStringView key)
{
    return folder % key % kSavedPictureExtension;
}

bool isUsableFileKey(QStringView key)
{
    if (key == u"." || key == u"..")
        return false;
    // Qt reads ":name" as a resource path: a QDir or QFile given it would
    // look outside every folder.
    if (key.startsWith(u':'))
        return false;
    // Any path separator or control character could reach outside the folder or break a share or
    // FTP name, so one such character rejects the key.
    for (QChar c : key) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}
