/*
 * Carries out Save List and Load List on a CompetitorEditor, with the dialogs and the wait
 * indicator passed in as callbacks. saveList runs its checks in a fixed order: competitor count,
 * type minimum, values, then the chosen name and its extension. It writes only when all pass, and
 * reports one outcome with an optional message box. loadList picks a file, reads it whole through
 * readListFileAt or readPoolFileAt by its extension, and only then clears and refills the editor,
 * gathering the search-box steps the window must run. loadListFromPicker drives loadList through
 * the editor's pending file.
 */
#include "listoperations.h"

#include "core/app/regularfile.h"
#include "core/app/settingsfiles.h"
#include "core/database/placeholders.h"
#include "listfile.h"
#include "picturelookup.h"
#include "poolimport.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Far above any list: 128 values of a few dozen characters each. A larger
// file is not a list, and is not read into memory.
constexpr qint64 kMaxListFileBytes = 1024 * 1024;

QString tooLargeMessage(const QString &path, qint64 maxBytes)
{
    // With the limits used here, a list gives "larger than 1 MB" and a pool file "larger than 8
    // MB". The division is in whole megabytes.
    return u"\"%1\" is larger than %2 MB, more than any list holds; no row was filled from it."_s.arg(path).arg(
        maxBytes / (1024 * 1024));
}

} // namespace

SaveListResult saveList(const CompetitorEditor &editor, const ListFileChooser &chooseFile)
{
    SaveListResult result;
    const int count = competitorCount(editor.competitors());
    // With no competitor the save ends silently: the outcome stays NothingToSave and the title
    // stays empty, so nothing is shown.
    if (count == 0)
        return result;
    const int type = editor.tournamentType();
    // Example: a pool tournament (type 2) with three named competitors gives TooFew and the
    // four-fencer message.
    if (count < minimumCompetitors(type)) {
        result.outcome = SaveListResult::Outcome::TooFew;
        result.message = tooFewMessage(type);
        // A type without a message leaves the title empty, so no box is shown.
        if (!result.message.isEmpty())
            result.title = QStringView(kTooFewTitle).toString();
        return result;
    }
    // Written as the strip PCs read lists: the characters Windows-1252
    // lacks are fitted, and the user is told which values changed.
    StoredTextChanges changes;
    // The fitted copy, not the editor's table, is both checked and written, so what passes the
    // check is exactly what goes into the file.
    const CompetitorTable written = fittedForListFile(editor.competitors(), changes);
    // Refused before the dialog: the user fixes the row, not the file name.
    if (const QString why = unwritableValueMessage(written); !why.isEmpty()) {
        result.outcome = SaveListResult::Outcome::Refused;
        result.title = QStringView(kCannotSaveTitle).toString();
        result.message = why;
        return result;
    }

    // Set before the dialog, so a cancelled, refused or failed save still refreshes the picker.
    result.refreshPicker = true;
    // Without a chooser the path is empty, and the save counts as cancelled.
    result.path = chooseFile ? chooseFile() : QString();
    if (result.path.isEmpty()) {
        result.outcome = SaveListResult::Outcome::Cancelled;
        return result;
    }
    if (const QString why = refusedFileNameMessage(result.path); !why.isEmpty()) {
        result.outcome = SaveListResult::Outcome::Refused;
        result.title = QStringView(kCannotSaveTitle).toString();
        result.message = why;
        return result;
    }
    // Load List and the picker take ".kpx" exactly. The dialog asked before
    // replacing the name as typed, not the corrected one, so that one is
    // never replaced unasked.
    if (const QString saveAs = withListExtension(result.path); saveAs != result.path) {
        if (QFileInfo::exists(saveAs)) {
            const QString name = QFileInfo(saveAs).fileName();
            result.outcome = SaveListResult::Outcome::Refused;
            result.title = QStringView(kCannotSaveTitle).toString();
            result.message = u"Lists are saved as \"%1\", which already exists. Choose another name, or "
                             "choose \"%1\" itself to replace it."_s.arg(name);
            return result;
        }
        result.path = saveAs;
    }
    QString error;
    // The tail is written from the editor's current type. On failure, error holds the reason that
    // the message passes on.
    if (!writeFileAtomically(result.path, writeListFile(written, type), &error)) {
        result.outcome = SaveListResult::Outcome::Failed;
        result.title = QStringView(kCannotSaveTitle).toString();
        result.message = u"The list could not be written to \"%1\": %2"_s.arg(result.path, error);
        return result;
    }
    result.outcome = SaveListResult::Outcome::Saved;
    // A successful save still shows a box when fitting changed values, saying which ones.
    if (!changes.isEmpty()) {
        result.title = QStringView(kNamesChangedTitle).toString();
        result.message = storedTextNotice(changes);
    }
    return result;
}

ListFileRead readListFileAt(const QString &path)
{
    ListFileRead read;
    // The size limit goes to readRegularFile, so an oversized file is refused without its contents
    // being loaded.
    const RegularFileRead file = readRegularFile(path, kMaxListFileBytes);
    // bytes exists only when the read succeeded. Any other outcome except TooLarge, a missing file
    // included, gets the "could not be opened" message with the reader's reason.
    const std::optional<QByteArray> bytes = file.isRead() ? std::optional(file.bytes) : std::nullopt;
    if (file.outcome == RegularFileRead::Outcome::TooLarge) {
        read.message = tooLargeMessage(path, kMaxListFileBytes);
    } else if (!bytes) {
        read.message = u"The list \"%1\" could not be opened: %2."_s.arg(path, file.reason);
    } else if (bytes->isEmpty()) {
        read.message = u"The list \"%1\" is empty; no row was filled from it."_s.arg(path);
    } else {
        // contents stays empty when readListFile finds the file cut off, and loadList then leaves
        // the editor alone.
        read.contents = readListFile(*bytes);
        if (!read.contents)
            read.message =
                u"The list \"%1\" ends before its last competitor; no row was filled from it."_s.arg(path);
    }
    return read;
}

void fillFromListFile(CompetitorEditor &editor, const ListFileContents &contents,
                      const DefaultCountryChoice &defaultCountry)
{
    // One PictureLookup serves all rows, so its own flag folder is scanned at most once for the
    // whole fill.
    PictureLookup pictures(editor.folders(), editor.pictureFinder());
    // Cleared first so that afterwards nameChanges holds only the changes applyListRow recorded
    // for this fill.
    editor.nameChanges().clear();
    for (int slot = 0; slot < kEditorRows; ++slot) {
        setListFileValues(editor.competitor(slot), contents.slots[slot]);
        editor.applyListRow(slot, defaultCountry, pictures);
    }
    // A file without a tail keeps the editor's current type.
    if (contents.tournamentType)
        editor.setTournamentType(*contents.tournamentType);
}

PoolFileRead readPoolFileAt(const QString &path)
{
    PoolFileRead read;
    const RegularFileRead file = readRegularFile(path, kMaxPoolFileBytes);
    const std::optional<QByteArray> bytes = file.isRead() ? std::optional(file.bytes) : std::nullopt;
    // Unlike a list, a missing pool file gets its own message. Size is checked before the general
    // open failure.
    if (file.outcome == RegularFileRead::Outcome::Missing) {
        read.message = u"The pool file \"%1\" was not found."_s.arg(path);
        return read;
    }
    if (file.outcome == RegularFileRead::Outcome::TooLarge) {
        read.message = tooLargeMessage(path, kMaxPoolFileBytes);
        return read;
    }
    if (!bytes) {
        read.message = u"The pool file \"%1\" could not be opened: %2."_s.arg(path, file.reason);
        return read;
    }
    if (bytes->isEmpty()) {
        read.message = u"The pool file \"%1\" is empty; no row was filled from it."_s.arg(path);
        return read;
    }
    QString error;
    read.pool = readPoolFile(*bytes, &error);
    if (!read.pool) {
        read.message =
            u"The pool file \"%1\" could not be read (%2); no row was filled from it."_s.arg(path, error);
    } else if (read.pool->fencers.isEmpty()) {
        // Well-formed, but nothing in it for the list: the rows stay.
        read.pool.reset();
        read.message = u"The pool file \"%1\" holds no fencer; no row was filled from it."_s.arg(path);
    }
    return read;
}

LoadListResult loadList(CompetitorEditor &editor, const LoadListHooks &hooks,
                        const DefaultCountryChoice &defaultCountry)
{
    LoadListResult result;
    QString path = editor.pendingListFile();
    // A pending file, set by the picker, takes priority: the chooser is asked only when there is
    // none.
    if (path.isEmpty() && hooks.chooseFile)
        path = hooks.chooseFile();
    // With no file, the wait indicator is never shown and the result is empty.
    if (path.isEmpty())
        return result;

    // Every path from here reaches showWait(false) below, since nothing returns in between.
    if (hooks.showWait)
        hooks.showWait(true);
    // The whole file is read before the editor is touched: a user who picked
    // the wrong file keeps the list being worked on.
    std::optional<ListFileContents> list;
    std::optional<PoolFile> pool;
    switch (listFileKind(path)) {
    case ListFileKind::List: {
        ListFileRead read = readListFileAt(path);
        list = std::move(read.contents);
        result.message = read.message;
        break;
    }
    case ListFileKind::Pool: {
        PoolFileRead read = readPoolFileAt(path);
        pool = std::move(read.pool);
        result.message = read.message;
        break;
    }
    case ListFileKind::None:
        result.message =
            u"\"%1\" is neither a list (.kpx) nor a pool file (.pfti); the editor was not changed."_s.arg(
                path);
        break;
    }

    // The switch sets at most one of the two, so at most one of them holds contents. Neither means
    // nothing was read and a message was set.
    if (list || pool) {
        // Clearing comes first, and its steps lead result.steps, ahead of each row's steps.
        result.steps = editor.clearList();
        if (list) {
            fillFromListFile(editor, *list, defaultCountry);
        } else {
            copyFTDataToKub(editor, *pool, defaultCountry);
            editor.setTournamentType(kTournamentTypePool);
            // A successful pool read leaves the message empty, so replacing it loses nothing. The
            // new message is built from pool->leftOut.
            result.message = poolLeftOutMessage(pool->leftOut);
        }
        // Rows still holding kNamePlaceholder are skipped. Each filled row adds its toEditor steps
        // once and is selected in turn.
        for (int r = 0; r < kEditorRows; ++r) {
            if (editor.row(r).name != kNamePlaceholder) {
                result.steps += editor.toEditor(r);
                editor.selectRow(r);
            }
        }
        // Row 0 is selected last, so the editor ends on the first row whatever was filled.
        editor.selectRow(0);
        result.steps += searchBoxReset();
        // The notice is built first, then nameChanges is cleared so that later edits do not report
        // these changes again.
        result.namesNotice = storedTextNotice(editor.nameChanges());
        editor.nameChanges().clear();
    }
    if (hooks.showWait)
        hooks.showWait(false);
    return result;
}

LoadListResult loadListFromPicker(CompetitorEditor &editor, const QString &selectedFileName,
                                  const LoadListHooks &hooks, const DefaultCountryChoice &defaultCountry)
{
    if (selectedFileName.isEmpty())
        return {};
    // The file name is appended to listsFolder() exactly as given.
    editor.setPendingListFile(editor.folders().listsFolder() + selectedFileName);
    LoadListResult loaded = loadList(editor, hooks, defaultCountry);
    // Cleared after the load, so the next Load List asks the dialog instead of reading this file
    // again.
    editor.setPendingListFile({});
    return loaded;
}
