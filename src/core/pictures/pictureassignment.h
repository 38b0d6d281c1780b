#pragma once

#include "core/pictures/picturekind.h"

#include <QImage>
#include <QString>
#include <QStringView>

class CompetitorEditor;
class DatabaseListModel;
struct DataFolders;

// The folder a kind of picture lives in.
QString pictureFolder(const DataFolders &folders, PictureKind kind);

// The editor row (0..15) that the row-number box's text names, or -1 when it
// names none: the box can be empty while the user types in it.
int editorRowOfNumberText(QStringView rowNumberText);

// Whether a search box text names nothing to store a picture under: nothing,
// blanks, or one of the texts the box shows while empty ("Name Search" or
// "- Name"; "Club Search" or "- Club").
bool isNoNameText(PictureKind kind, QStringView searchText);

// Writes the picture as a Windows bitmap to folder + key + ".bmp", replacing
// the file of that name (in whatever letter case it exists). The bitmap is
// written under a temporary name in the same folder and renamed over the
// target in one step, so neither our look-ups nor the strip PCs, which take
// any file named key + ".*", ever meet a half-written picture. A bitmap
// larger than maxPictureFileBytes() is not kept: no synchronisation would
// pass it on. The caller checks the key with isUsableFileKey() first.
struct BitmapSave
{
    QString path;  // the file written
    QString error; // "" when it worked

    bool ok() const { return error.isEmpty(); }
};
BitmapSave savePictureBitmap(const QImage &picture, const QString &folder, QStringView key);

// What storing a picture for a name did.
struct PictureAssignment
{
    enum class Outcome
    {
        Saved,
        NoName,      // the search box named nothing: nothing at all was done
        NoPicture,   // the picture box is empty
        EmptyKey,    // the name gives an empty key
        UnusableKey, // the key cannot name a file (see isUsableFileKey())
        SaveFailed
    };

    PictureKind kind = PictureKind::FencerPicture;
    Outcome outcome = Outcome::NoName;
    QString key;
    QString savedPath;          // with Saved: the local file
    int row = -1;               // the editor row named by the row-number box, or -1
    bool recordWritten = false; // the row's ShortName or ClubAbrev took the search text
    bool madeBold = false;      // the row's name or club box is now bold
    QString status;             // for the status line, whatever the outcome

    bool saved() const { return outcome == Outcome::Saved; }
    // The name the LAN copy and the upload give the file: key + ".bmp".
    QString fileName() const;
};

// Stores the picture for the fencer the name box names, on the editor row
// the row-number box names:
// - The key: a fencer of the list one of whose columns (last, first, middle
//   name, club, club abbreviation, country) equals the text, letter case
//   aside, gives the key of its name text, the first such fencer in list
//   order; the row's ShortName stays. Otherwise the row's ShortName becomes
//   the text, and the key is the text's own key. A name typed in the form
//   "Last, First" matches no single column and so takes that second way.
// - A text that names nothing (isNoNameText()) changes nothing.
// - The picture is saved only when there is one and the key is usable; the
//   ShortName write has happened by then. After a save, the row's name box
//   turns bold unless it shows its placeholder.
// - A row-number text outside 1 to 16 writes no row; the file is saved.
// The LAN copy and the upload are the caller's, with the saved path and key.
PictureAssignment assignFencerImage(CompetitorEditor &editor, const QImage &picture, QStringView searchText,
                                    QStringView rowNumberText);
// The same for a club's logo: a club whose name equals the text gives its
// abbreviation as the key; otherwise the row's ClubAbrev becomes the text and
// the key is the text exactly as typed, blanks and all. The club box turns bold.
PictureAssignment assignClubLogo(CompetitorEditor &editor, const QImage &picture, QStringView searchText,
                                 QStringView rowNumberText);

// The file a "Delete Image" button would delete: that of the first entry
// (fencer or club) whose text begins with the search text, letter case aside.
struct PictureDeletion
{
    enum class Outcome
    {
        NoSearchText, // the box is empty
        NoEntry,      // no entry begins with the text
        UnusableKey,  // the entry's key cannot name a file
        NoFile,       // the entry has no picture: nothing to ask or delete
        Found
    };

    PictureKind kind = PictureKind::FencerPicture;
    Outcome outcome = Outcome::NoSearchText;
    int entryRow = -1; // the entry to select and scroll into view, or -1
    QString key;       // a fencer's key from its names; a club's abbreviation
    QString fileName;  // with Found: the bare file name, extension included
    QString path;      // with Found: the file

    bool found() const { return outcome == Outcome::Found; }
    // Whether the Delete button goes off after this look-up: without a name
    // or an entry it stays as it was.
    bool clearsDeletable() const { return outcome != Outcome::NoSearchText && outcome != Outcome::NoEntry; }
    // The confirmation: "Delete " + file name + "?".
    QString question() const;
};
inline constexpr auto kDeleteImageTitle = u"Delete Image";

PictureDeletion findFencerPictureToDelete(const DatabaseListModel &fencers, const DataFolders &folders,
                                          QStringView searchText);
PictureDeletion findClubLogoToDelete(const DatabaseListModel &clubs, const DataFolders &folders,
                                     QStringView searchText);

struct PictureRemoval
{
    bool deleted = false;
    int row = -1; // the editor row named by the row-number box, or -1
    bool unbolded = false;
    QString status;
};
// The confirmed delete: removes the local file only (copies on the LAN share
// and the FTP server stay), then the bold mark of the row's name or club box.
// A file that cannot be removed leaves the row as it was.
PictureRemoval deleteFoundPicture(CompetitorEditor &editor, const PictureDeletion &found,
                                  QStringView rowNumberText);
