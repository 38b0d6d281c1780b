#pragma once

#include "core/app/datafolders.h"
#include "core/pictures/picturefolderindex.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// The picture, logo and flag look-ups of one operation. Pictures and logos
// are asked of a PictureFinder's folder indexes (the program's, kept for the
// run, or one of this operation's own), so filling sixteen rows costs at most
// one scan of a picture folder that may hold tens of thousands of files. The
// flag folder is read once, on the first flag asked for.
//
// The rule for pictures and logos is that of findPictureFile(); a flag is the
// file of exactly that name, in any letter case. Only whether such a file
// exists is asked of flags.
class PictureLookup final
{
    // It may point at its own finder.
    Q_DISABLE_COPY_MOVE(PictureLookup)

public:
    // With a finder kept for the whole run (the program's), pictures and
    // logos are asked of its folder indexes, which read a folder again only
    // when it changed; without one, of a finder of this operation's own.
    explicit PictureLookup(const DataFolders &folders, const PictureFinder *finder = nullptr);

    // The file's full path, or none.
    std::optional<QString> fencerPicture(QStringView key) const { return m_finder->fencerPicture(key); }
    std::optional<QString> clubLogo(QStringView clubAbrev) const { return m_finder->clubLogo(clubAbrev); }
    bool hasFencerPicture(QStringView key) const { return fencerPicture(key).has_value(); }
    bool hasClubLogo(QStringView clubAbrev) const { return clubLogo(clubAbrev).has_value(); }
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
    static bool hasName(FolderIndex &index, QStringView name);

    std::optional<PictureFinder> m_ownFinder;
    const PictureFinder *m_finder = nullptr;
    FolderIndex m_flags;
};
