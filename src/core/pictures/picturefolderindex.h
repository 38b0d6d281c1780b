#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

struct DataFolders;

// The names in one picture folder, kept between look-ups so that a keystroke
// in a search box does not read a folder of tens of thousands of pictures.
// find() answers exactly as findPictureFile() on the folder as it is at that
// moment:
// - The folder is read again when its modification or status-change time,
//   which every file added, removed or renamed in it moves, differs from the
//   one it had when it was read.
// - A file system stamps with a coarse clock (two seconds on some), so a
//   change right after a reading may leave the time as it was. A folder whose
//   time was that recent when it was read is read again at every look-up
//   until its time lies safely in the past.
// - A symbolic link can change what it points to without touching the
//   folder: links are checked afresh at each look-up that would return them.
// Not thread-safe; the window's thread owns it.
class PictureFolderIndex final
{
public:
    // Milliseconds since the epoch, the clock file times are compared with.
    using WallClock = std::function<qint64()>;
    // How far in the past a folder's time must lie at a reading for the
    // reading to stand until the time changes: more than the two seconds the
    // coarsest file systems keep times to.
    static constexpr qint64 kSettledMs = 3000;

    explicit PictureFolderIndex(QString folder, WallClock now = {});

    const QString &folder() const { return m_folder; }
    // The first file whose name is the key, or the key, a dot and anything,
    // letters compared without regard to case, as findPictureFile().
    std::optional<QString> find(QStringView key) const;
    // Readings of the folder so far.
    int scans() const { return m_scans; }

private:
    struct Stamp
    {
        bool exists = false;
        qint64 modified = 0;
        qint64 changed = 0;
        bool operator==(const Stamp &) const = default;
    };
    struct Entry
    {
        QString name;
        bool link = false; // a symbolic link; a plain entry here is a file
    };

    Stamp stampNow() const;
    void scan(const Stamp &stamp, qint64 readAt) const;
    bool isFile(const Entry &entry) const;

    QString m_folder;
    WallClock m_now;
    mutable bool m_scanned = false;
    mutable bool m_settled = false;
    mutable Stamp m_stamp;
    mutable std::vector<Entry> m_entries;
    // Hash of the case-folded name up to each dot and up to its end, with the
    // entry: a key's candidates are the entries with its hash.
    mutable std::vector<std::pair<quint64, int>> m_prefixes;
    mutable int m_scans = 0;
};

// The search previews' look-ups: a fencer's picture, a club's logo and a
// country's flag, each through the index of its folder (see
// findFencerPicture(), findClubLogo() and findFlag() for the rules).
class PictureFinder final
{
public:
    explicit PictureFinder(const DataFolders &folders, PictureFolderIndex::WallClock now = {});

    std::optional<QString> fencerPicture(QStringView key) const { return m_fencerImages.find(key); }
    std::optional<QString> clubLogo(QStringView clubAbrev) const { return m_clubLogos.find(clubAbrev); }
    std::optional<QString> flag(QStringView flagFileName) const { return m_flags.find(flagFileName); }

private:
    PictureFolderIndex m_fencerImages;
    PictureFolderIndex m_clubLogos;
    PictureFolderIndex m_flags;
};
