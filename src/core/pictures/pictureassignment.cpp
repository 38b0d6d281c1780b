/*
 * Saves a fencer picture or club logo under a key made from the name or club typed in the
 * competitor editor, and deletes one found through a database entry. The assign functions take the
 * key from a matching database entry or from the typed text. storePicture then saves the bitmap
 * into the kind's local folder and marks the row's box bold. For deletion, a find function locates
 * the file and deleteFoundPicture removes it and clears the bold mark. savePictureBitmap writes a
 * temporary file and renames it over the existing one.
 */
#include "pictureassignment.h"

#include "core/app/datafolders.h"
#include "core/app/filegroupwrite.h"
#include "core/app/filelookup.h"
#include "core/database/database.h"
#include "core/database/placeholders.h"
#include "core/database/searchboxes.h"
#include "core/lists/competitoreditor.h"
#include "core/shares/sharetempname.h"
#include "picturefile.h"
#include "picturekeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


using namespace Qt::StringLiterals;

namespace {

QString noun(PictureKind kind)
{
    return kind == PictureKind::FencerPicture ? u"picture"_s : u"logo"_s;
}

QString quoted(QStringView text)
{
    return u'"' + text.toString() + u'"';
}

QString unusableKeyText(PictureKind kind, QStringView key)
{
    return u"%1 cannot be a file name: %2 not saved"_s.arg(quoted(key), noun(kind));
}

// What the two assignments share once the key is known: save, then the bold
// mark of the row's box.
PictureAssignment storePicture(CompetitorEditor &editor, PictureAssignment result, const QImage &picture)
{
    // The checks run from the picture to the key to the save. Each failure returns with its
    // outcome and text and touches neither the folder nor the row.
    const QString what = noun(result.kind);
    if (picture.isNull()) {
        result.outcome = PictureAssignment::Outcome::NoPicture;
        result.status = u"no %1 to save"_s.arg(what);
        return result;
    }
    if (result.key.isEmpty()) {
        result.outcome = PictureAssignment::Outcome::EmptyKey;
        result.status = u"the name gives no file name: %1 not saved"_s.arg(what);
        return result;
    }
    if (!isUsableFileKey(result.key)) {
        result.outcome = PictureAssignment::Outcome::UnusableKey;
        result.status = unusableKeyText(result.kind, result.key);
        return result;
    }
    const BitmapSave save =
        savePictureBitmap(picture, pictureFolder(editor.folders(), result.kind), result.key);
    if (!save.ok()) {
        result.outcome = PictureAssignment::Outcome::SaveFailed;
        result.status = u"%1 not saved: %2"_s.arg(what, save.error);
        return result;
    }
    result.outcome = PictureAssignment::Outcome::Saved;
    result.savedPath = save.path;
    result.status = u"%1 saved as %2"_s.arg(what, QFileInfo(save.path).fileName());
    if (result.row < 0) {
        result.status += u"; no row number, so no row marked"_s;
        return result;
    }
    EditorRow row = editor.row(result.row);
    const bool fencer = result.kind == PictureKind::FencerPicture;
    const QStringView box = fencer ? row.name : row.club;
    // A box still showing its placeholder holds no real name, so the row is left unmarked and
    // madeBold stays false.
    if (box == (fencer ? QStringView(kNamePlaceholder) : QStringView(kClubPlaceholder)))
        return result;
    (fencer ? row.nameBold : row.clubBold) = true;
    editor.setRow(result.row, row);
    result.madeBold = true;
    return result;
}

PictureDeletion lookUpFile(PictureDeletion result, const DataFolders &folders)
{
    // An unusable key ends the look-up before any folder is read.
    if (!isUsableFileKey(result.key)) {
        result.outcome = PictureDeletion::Outcome::UnusableKey;
        return result;
    }
    const std::optional<QString> file = findPictureFile(pictureFolder(folders, result.kind), result.key);
    if (!file) {
        result.outcome = PictureDeletion::Outcome::NoFile;
        return result;
    }
    result.outcome = PictureDeletion::Outcome::Found;
    result.path = *file;
    result.fileName = QFileInfo(*file).fileName();
    return result;
}

} // namespace

QString pictureFolder(const DataFolders &folders, PictureKind kind)
{
    return kind == PictureKind::FencerPicture ? folders.fencerImagesFolder() : folders.clubLogosFolder();
}

int editorRowOfNumberText(QStringView rowNumberText)
{
    bool ok = false;
    const int n = rowNumberText.trimmed().toInt(&ok);
    // Rows are numbered from 1 in the text and from 0 in the editor, so " 3 " gives 2. "0", a
    // number past kEditorRows, or text that is not a number gives -1.
    return ok && n >= 1 && n <= kEditorRows ? n - 1 : -1;
}

bool isNoNameText(PictureKind kind, QStringView searchText)
{
    // Blank text, the box's design text and its placeholder all count as no name.
    const QStringView text = trimBlanks(searchText);
    if (text.isEmpty())
        return true;
    if (kind == PictureKind::FencerPicture)
        return text == QStringView(kNameSearchDesignText) || text == QStringView(kNamePlaceholder);
    return text == QStringView(kClubSearchDesignText) || text == QStringView(kClubPlaceholder);
}

BitmapSave savePictureBitmap(const QImage &picture, const QString &folder, QStringView key)
{
    const QString name = key % kSavedPictureExtension;
    // The remains of a save cut short by a crash go first; nothing else
    // would ever clear them.
    const QDir dir(folder);
    // Only temporary files belonging to this very name are removed; those of other names stay.
    for (const QString &entry : dir.entryList({u"~*"_s}, QDir::Files | QDir::Hidden | QDir::System))
        if (isTemporaryNameOf(entry, name))
            QFile::remove(dir.filePath(entry));

    // The file as it exists in whatever letter case, so the new picture
    // replaces it instead of standing beside it for the look-up to choose.
    const QString target = pathIgnoringCase(folder, name);
    // NewOnly makes the open fail rather than reuse a temporary file that is still there after the
    // clean-up.
    QFile temporary(dir.filePath(temporaryNameFor(name)));
    if (!temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return {target, u"%1: %2"_s.arg(QDir::toNativeSeparators(folder), temporary.errorString())};
    // Every failure after the open closes and deletes the temporary file, so a failed save never
    // touches the target.
    const auto discard = [&temporary, &target](const QString &error) {
        temporary.close();
        temporary.remove();
        return BitmapSave{target, error};
    };
    if (!picture.save(&temporary, "BMP"))
        return discard(u"the bitmap could not be written: %1"_s.arg(temporary.errorString()));
    // One the synchronisation would refuse is refused here: no picture
    // should live on this PC alone.
    if (const qint64 size = temporary.size(); size > maxPictureFileBytes())
        return discard(u"the bitmap would be %1 bytes, more than the %2 a picture may have"_s.arg(
            QString::number(size), QString::number(maxPictureFileBytes())));
    // On disk before the rename, so a power cut never leaves a cut-off
    // picture under the key.
    if (const QString why = syncToDisk(temporary); !why.isEmpty())
        return discard(why);
    temporary.close();
    if (temporary.error() != QFileDevice::NoError)
        return discard(temporary.errorString());
    // The target path is returned in every case, with the rename's error text, if any, as the
    // error.
    return {target, renameOverTarget(temporary.fileName(), target)};
}

QString PictureAssignment::fileName() const
{
    return key % kSavedPictureExtension;
}

PictureAssignment assignFencerImage(CompetitorEditor &editor, const QImage &picture, QStringView searchText,
                                    QStringView rowNumberText)
{
    PictureAssignment result;
    result.kind = PictureKind::FencerPicture;
    // The row is read before the name is checked, so even a refused picture reports the row it was
    // meant for.
    result.row = editorRowOfNumberText(rowNumberText);
    if (isNoNameText(result.kind, searchText)) {
        result.status = u"no name in the name box: picture not saved"_s;
        return result;
    }
    const DatabaseListModel &fencers = editor.database().fencers();
    // A whole match among the entries' sub-items gives the key from the entry's text. Otherwise
    // the typed text becomes the key and, with a row, is written into that competitor's short
    // name.
    const int found = fencers.find(searchText, FindIn::SubItems, FindMatch::Whole);
    if (found >= 0) {
        result.key = pictureKey(fencers.entry(found).text);
    } else {
        result.key = pictureKey(searchText);
        if (result.row >= 0) {
            editor.competitor(result.row).shortName = searchText.toString();
            result.recordWritten = true;
        }
    }
    return storePicture(editor, std::move(result), picture);
}

PictureAssignment assignClubLogo(CompetitorEditor &editor, const QImage &picture, QStringView searchText,
                                 QStringView rowNumberText)
{
    PictureAssignment result;
    result.kind = PictureKind::ClubLogo;
    result.row = editorRowOfNumberText(rowNumberText);
    if (isNoNameText(result.kind, searchText)) {
        result.status = u"no club in the club box: logo not saved"_s;
        return result;
    }
    const DatabaseListModel &clubs = editor.database().clubs();
    // Clubs are matched on their text, and the key comes from the club's abbreviation, not its
    // full name. An unknown club's typed text becomes both the key and, with a row, the
    // competitor's club abbreviation.
    const int found = clubs.find(searchText, FindIn::Text, FindMatch::Whole);
    if (found >= 0) {
        result.key = logoKey(clubs.field(found, ClubField::Abrev));
    } else {
        result.key = logoKey(searchText.toString());
        if (result.row >= 0) {
            editor.competitor(result.row).clubAbrev = searchText.toString();
            result.recordWritten = true;
        }
    }
    return storePicture(editor, std::move(result), picture);
}

QString PictureDeletion::question() const
{
    return u"Delete "_s + fileName + u'?';
}

PictureDeletion findFencerPictureToDelete(const DatabaseListModel &fencers, const DataFolders &folders,
                                          QStringView searchText)
{
    PictureDeletion result;
    result.kind = PictureKind::FencerPicture;
    // An empty search returns before any look-up, with only the kind set.
    if (searchText.isEmpty())
        return result;
    // A prefix match is used: an entry whose text starts with the typed text is taken.
    result.entryRow = fencers.find(searchText, FindIn::Text, FindMatch::Prefix);
    if (result.entryRow < 0) {
        result.outcome = PictureDeletion::Outcome::NoEntry;
        return result;
    }
    const DatabaseEntry &fencer = fencers.entry(result.entryRow);
    // Here the key is built from the last, first and middle name fields rather than from the
    // entry's whole text.
    result.key = pictureKey(fencer.field(FencerField::LastName), fencer.field(FencerField::FirstName),
                            fencer.field(FencerField::MiddleName));
    return lookUpFile(std::move(result), folders);
}

PictureDeletion findClubLogoToDelete(const DatabaseListModel &clubs, const DataFolders &folders,
                                     QStringView searchText)
{
    PictureDeletion result;
    result.kind = PictureKind::ClubLogo;
    if (searchText.isEmpty())
        return result;
    result.entryRow = clubs.find(searchText, FindIn::Text, FindMatch::Prefix);
    if (result.entryRow < 0) {
        result.outcome = PictureDeletion::Outcome::NoEntry;
        return result;
    }
    result.key = logoKey(clubs.field(result.entryRow, ClubField::Abrev));
    return lookUpFile(std::move(result), folders);
}

PictureRemoval deleteFoundPicture(CompetitorEditor &editor, const PictureDeletion &found,
                                  QStringView rowNumberText)
{
    PictureRemoval result;
    result.row = editorRowOfNumberText(rowNumberText);
    // Nothing is removed unless the look-up found a file; the row number is returned either way.
    if (!found.found())
        return result;
    QFile file(found.path);
    if (!file.remove()) {
        result.status = u"%1 not deleted: %2"_s.arg(found.fileName, file.errorString());
        return result;
    }
    result.deleted = true;
    result.status = u"%1 deleted"_s.arg(found.fileName);
    if (result.row < 0)
        return result;
    // The bold mark is cleared only once the file is gone, and only for a valid row.
    EditorRow row = editor.row(result.row);
    (found.kind == PictureKind::FencerPicture ? row.nameBold : row.clubBold) = false;
    editor.setRow(result.row, row);
    result.unbolded = true;
    return result;
}
