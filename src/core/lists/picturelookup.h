#pragma once

#include "core/app/datafolders.h"
#include "core/pictures/picturefolderindex.h"

#include <QString>
#include <QStringView>

#include <vector>

// The picture, logo and flag look-ups of one operation. Each folder is read
// once, on its first look-up, so filling sixteen rows costs one scan of a
// picture folder that may hold tens of thousands of files, not sixteen. Make
// a new one for every operation: files added meanwhile are not seen.
//
// The rule is that of findPictureFile(): a file named by the key or by the
// key, a dot and anything, letters compared without regard to case; a flag
// is the file of exactly that name, in any letter case. Only whether such a
// file exists is asked here.
class PictureLookup final
{
public:
    // With a finder kept for the whole run (the program's), pictures and
    // logos are asked of its folder indexes, which read a folder again only
    // when it changed; flags are always read here.
    explicit PictureLookup(const DataFolders &folders, const PictureFinder *finder = nullptr);

    bool hasFencerPicture(QStringView key);
    bool hasClubLogo(QStringView clubAbrev);
    // An empty flag file name has no flag.
    bool hasFlag(QStringView flagFile);

private:
    struct FolderIndex
    {
        QString folder;
        bool scanned = false;
        // The files' names, case-folded and sorted: one string per file
        // keeps the scan of a large folder cheap.
        std::vector<QString> foldedNames;
    };

    static void scan(FolderIndex &index);
    // A file named key or key + "." + anything.
    static bool hasKey(FolderIndex &index, QStringView key);
    static bool hasName(FolderIndex &index, QStringView name);

    const PictureFinder *m_finder = nullptr;
    FolderIndex m_pictures;
    FolderIndex m_logos;
    FolderIndex m_flags;
};
