/*
 * Copies a picked list file, with the pictures and logos of the editor's rows, to a strip PC's
 * share, and reads a strip's own list file back into the editor. Each entry point refuses while
 * m_busy is set and makes its local checks first; only then does it set m_busy and hand the share
 * work to the worker through runWithLogin. The completion callbacks run the next step on this
 * object: dropList, then destinationFound, then the picture copies, then end; or recallList, then
 * listRead, then end. end clears m_busy, removes any converted temporary list and emits finished,
 * so every path that set m_busy must reach it. Between steps only m_busy and m_convertedList are
 * held here; everything else travels in the lambdas' captures.
 */
#include "striptransfer.h"

#include "core/app/apptitle.h"
#include "core/app/filelookup.h"
#include "core/lists/listfile.h"
#include "core/lists/listoperations.h"
#include "core/lists/picturelookup.h"
#include "core/lists/stripdestination.h"
#include "core/lists/striplistfile.h"
#include "core/pictures/picturekeys.h"
#include "core/shares/sharelogins.h"
#include "core/shares/sharepath.h"
#include "core/shares/shareworker.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace {

constexpr auto kBusyText =
    u"A list is still being copied to or read from a strip. Try again when it has finished.";
constexpr auto kNotCopiedTitle = u"Copy to strip";
constexpr auto kListNotRecalledTitle = u"Strip list not read";

// A share's own detail text wins over the generic wording for its fault. None gives an empty
// string, and Failed and Exists fall through to "failed".
QString faultText(const ShareResult &result)
{
    if (!result.detail.isEmpty())
        return result.detail;
    switch (result.fault) {
    case ShareFault::None:
        return {};
    case ShareFault::NotFound:
        return u"not found"_s;
    case ShareFault::AccessDenied:
        return u"access denied"_s;
    case ShareFault::Unreachable:
        return u"the strip PC did not answer"_s;
    case ShareFault::TooLarge:
        return u"the file is too large"_s;
    case ShareFault::BadPath:
        return u"not a path on the strip's share"_s;
    case ShareFault::Failed:
    case ShareFault::Exists: // the strips' copies replace
        break;
    }
    return u"failed"_s;
}

// Gives an empty host when the path does not parse as a share path.
QString hostOf(const QString &sharePath)
{
    const std::optional<SharePath> path = parseSharePath(sharePath);
    return path ? path->host : QString();
}

} // namespace

StripListTransfer::StripListTransfer(CompetitorEditor &editor, ShareWorker &worker, ShareLogins *logins,
                                     StripTransferUi ui, QObject *parent)
    : QObject(parent), m_editor(editor), m_worker(worker), m_logins(logins), m_ui(std::move(ui))
{
}

// Returns true after telling the user, so each entry point can return at once. m_busy is set only
// after a drop's or recall's local checks pass, so a refused or cancelled request never leaves it
// set.
bool StripListTransfer::refuseWhileBusy()
{
    if (!m_busy)
        return false;
    m_ui.showMessage(QString::fromUtf16(kProgramTitle), QString::fromUtf16(kBusyText));
    return true;
}

// A share that refuses guests gets the stored login, then (once) the user's;
// a login that works and came from the user is stored.
template <typename Result>
void StripListTransfer::runWithLogin(const QString &host, std::function<Result(ShareAccess &)> job,
                                     std::function<void(Result)> done, LoginAttempt attempt)
{
    // job itself stays unwrapped in the captures below, so a retry wraps it afresh with the next
    // login instead of stacking one setLogin call on another.
    std::function<Result(ShareAccess &)> withLogin = job;
    if (attempt.login) {
        withLogin = [host, login = *attempt.login, job](ShareAccess &access) {
            access.setLogin(host, login);
            return job(access);
        };
    }
    // Trace of a share that refuses guests: the guest run is refused, and nextLogin offers the
    // stored login (storedTried becomes true). If that is refused too, it is forgotten and the
    // user is asked (asked becomes true). A login that works is kept. If the user's login is
    // refused as well, the chain stops at the asked check and the refused result is reported.
    m_worker.run<Result>(std::move(withLogin), this, [this, host, job, done, attempt](Result result) mutable {
        // Without a login store, a refusal is reported as it is.
        if (!refusedLogin(result) || !m_logins) {
            if (attempt.login && attempt.fromUser && !refusedLogin(result) && m_logins)
                m_logins->keep(host, *attempt.login);
            done(std::move(result));
            return;
        }
        if (attempt.login && !attempt.fromUser)
            m_logins->forget(host);
        if (attempt.asked) {
            done(std::move(result));
            return;
        }
        m_logins->nextLogin(
            host, attempt.storedTried, attempt.asked,
            [this, host, job, done, attempt, result](std::optional<ShareLogin> login, bool fromUser) mutable {
                // When no login is offered, the last refused result is what the caller gets.
                if (!login) {
                    done(std::move(result));
                    return;
                }
                // These flags only ever become true, so once the user has been asked, the next
                // refusal ends the chain.
                attempt.storedTried = attempt.storedTried || !fromUser;
                attempt.asked = attempt.asked || fromUser;
                attempt.login = login;
                attempt.fromUser = fromUser;
                runWithLogin<Result>(host, job, done, attempt);
            });
    });
}

void StripListTransfer::dropList(const QString &caption, const StripInfo &info, const QString &listFolder,
                                 const QString &fileName)
{
    // An unregistered strip or an empty file name is ignored without a message.
    if (!info.isRegistered() || fileName.isEmpty() || refuseWhileBusy())
        return;
    // A caption of "S" gets the duplicate-strip-number message, and nothing is asked or copied.
    if (caption == u"S") {
        m_ui.showMessage(QString::fromUtf16(kDuplicateStripTitle), QString::fromUtf16(kDuplicateStripText));
        return;
    }
    // The list is checked before anything is asked or copied: a strip must
    // not get a list this program cannot read back, nor the pictures of rows
    // the editor happens to hold.
    const QString notCopied = u"\n\nNothing was copied to Strip %1."_s.arg(caption);
    if (!isUsableFileKey(fileName)) {
        m_ui.showMessage(
            QString::fromUtf16(kNotCopiedTitle),
            u"The list name \"%1\" cannot be used as a file name on a strip's share."_s.arg(fileName) +
                notCopied);
        return;
    }
    const QString localList = fileInFolder(listFolder, fileName);
    std::optional<ListFileContents> list;
    // Only files of ListFileKind::List are read, and later loaded into the editor; any other kind
    // leaves list empty and is copied as it is.
    if (listFileKind(fileName) == ListFileKind::List) {
        ListFileRead read = readListFileAt(localList);
        if (!read.contents) {
            m_ui.showMessage(QString::fromUtf16(kNotCopiedTitle), read.message + notCopied);
            return;
        }
        list = std::move(read.contents);
    }

    const QString question =
        u"Copy "_s + fileName + u" to Strip "_s + caption + u" ("_s + info.dataFolderPath + u") ?"_s;
    if (!m_ui.confirm(QString::fromUtf16(kCopyToStripTitle), question))
        return;
    // stripDestinations gives a first place and an optional second; the worker tries them in that
    // order.
    const std::optional<StripDestinations> destinations = stripDestinations(info);
    if (!destinations) {
        m_ui.showMessage(QString::fromUtf16(kDestinationErrorTitle),
                         QString::fromUtf16(kDestinationErrorText));
        return;
    }

    // The strip PCs read lists in Windows-1252: a list another tool saved as
    // UTF-8 goes to the strip written again in it, from a copy made here.
    QString source = localList;
    if (list && list->encoding == TextEncoding::Utf8) {
        QString why;
        const std::optional<QByteArray> bytes = windows1252ListFile(*list, &why);
        if (!bytes) {
            m_ui.showMessage(QString::fromUtf16(kNotCopiedTitle), why + notCopied);
            return;
        }
        // The name ends in ".kpx" after QTemporaryFile fills in the X's. Moving the file into
        // m_convertedList keeps it on disk until end(), because the worker copies it later by
        // name; a local object would remove it when this function returned.
        auto copy = std::make_unique<QTemporaryFile>(QDir::tempPath() + u"/stripmonitor-list-XXXXXX.kpx"_s);
        // A short write counts as a failure, like an error. The flush puts the bytes on disk
        // before the worker opens the file by its name.
        if (!copy->open() || copy->write(*bytes) != bytes->size() || !copy->flush()) {
            m_ui.showMessage(
                QString::fromUtf16(kNotCopiedTitle),
                u"The list could not be written in the strips' character set: %1"_s.arg(copy->errorString()) +
                    notCopied);
            return;
        }
        source = copy->fileName();
        m_convertedList = std::move(copy);
    }

    // From here every outcome must reach end(), or later drops and recalls are refused as busy.
    m_busy = true;
    QStringList candidates{destinations->first};
    if (destinations->second)
        candidates.append(*destinations->second);
    // The login is keyed by the first destination's host alone; both places are on one host.
    const QString host = hostOf(destinations->first);
    runWithLogin<DestinationFound>(
        host,
        [candidates, source, fileName](ShareAccess &access) {
            DestinationFound found;
            // The first candidate whose folder can be listed gets the list copy. accessDenied
            // records a refusal at an earlier candidate, but is cleared once a candidate answers.
            // A login retry therefore happens only when no place could be listed; a refused copy
            // into a listed folder is reported as a failure instead.
            for (const QString &candidate : candidates) {
                const ShareListing listing = access.listFolder(candidate);
                if (listing.result.fault == ShareFault::AccessDenied)
                    found.accessDenied = true;
                // Both places are on one host: one that does not answer is
                // not asked again, each ask costing the client's time-out.
                if (listing.result.fault == ShareFault::Unreachable)
                    break;
                if (!listing.result.ok())
                    continue;
                found.accessDenied = false;
                found.destination = candidate;
                // Replace overwrites the strip's list of the same name.
                found.listCopy = access.copyFileTo(source, candidate + fileName, ShareCopy::Replace);
                break;
            }
            return found;
        },
        [this, caption, host, fileName, list = std::move(list)](DestinationFound found) {
            destinationFound(caption, host, fileName, list, found);
        });
}

void StripListTransfer::destinationFound(const QString &caption, const QString &host, const QString &fileName,
                                         const std::optional<ListFileContents> &list,
                                         const DestinationFound &found)
{
    // No candidate could be listed, even after any login retries.
    if (!found.destination) {
        m_ui.showMessage(QString::fromUtf16(kDestinationErrorTitle),
                         QString::fromUtf16(kDestinationErrorText));
        end();
        return;
    }
    m_ui.showCopying(true);
    QStringList failures;
    // A failed list copy does not stop the pictures. It is gathered with the picture failures into
    // one message at the end.
    if (!found.listCopy.ok())
        failures.append(fileName + u": "_s + faultText(found.listCopy));

    // The list is loaded over what the editor holds, as a list file's own
    // tail sets the type; a list named otherwise than ".kpx" is only copied.
    QString namesNotice;
    // The editor is filled from the local list, not from the strip's copy. Its name changes are
    // taken into the notice now and cleared, so a later recall does not report them again.
    if (list) {
        fillFromListFile(m_editor, *list, m_ui.defaultCountry());
        namesNotice = storedTextNotice(m_editor.nameChanges());
        m_editor.nameChanges().clear();
    }

    // This runs after the fill, so the pictures follow the rows of the list just loaded.
    std::vector<Copy> copies = pictureCopies(*found.destination, failures);
    runWithLogin<CopiesDone>(
        host,
        [copies = std::move(copies)](ShareAccess &access) {
            CopiesDone done;
            // If any copy is refused, runWithLogin runs the whole batch again with a login,
            // copying again the files that had already arrived. Failures from a refused run are
            // dropped with its CopiesDone.
            for (auto copy = copies.cbegin(); copy != copies.cend(); ++copy) {
                const ShareResult result =
                    access.copyFileTo(copy->source, copy->destination, ShareCopy::Replace);
                if (result.fault == ShareFault::AccessDenied)
                    done.accessDenied = true;
                if (!result.ok())
                    done.failures.append(QFileInfo(copy->source).fileName() + u": "_s + faultText(result));
                if (result.fault == ShareFault::Unreachable) {
                    // The strip PC went away: the rest would each wait the
                    // client's time-out for nothing.
                    for (auto rest = copy + 1; rest != copies.cend(); ++rest)
                        done.failures.append(QFileInfo(rest->source).fileName() +
                                             u": not tried, the strip PC did not answer"_s);
                    break;
                }
            }
            return done;
        },
        [this, caption, failures, namesNotice](CopiesDone done) {
            m_ui.showCopying(false);
            // The list-copy and naming failures, gathered before the batch, come first; the
            // batch's own failures follow.
            const QStringList all = failures + done.failures;
            if (!all.isEmpty())
                m_ui.showMessage(QString::fromUtf16(kNotCopiedTitle),
                                 u"Not everything reached Strip "_s + caption + u":\n\n"_s + all.join(u'\n'));
            if (!namesNotice.isEmpty())
                m_ui.showMessage(QString::fromUtf16(kNamesChangedTitle), namesNotice);
            end();
        });
}

// For each editor row, this looks up the fencer picture by the name key and the club logo by the
// club abbreviation. Each file found is copied to the strip's graphics folder under its own file
// name. A lookup that finds nothing is skipped without a message. A name that cannot be a file key
// is added to failures instead of being looked up.
std::vector<StripListTransfer::Copy> StripListTransfer::pictureCopies(const QString &destination,
                                                                      QStringList &failures) const
{
    const QString graphics = destination + QString::fromUtf16(kStripGraphicsFolder);
    const PictureLookup pictures(m_editor.folders(), m_editor.pictureFinder());
    std::vector<Copy> copies;
    auto add = [&](const std::optional<QString> &found) {
        if (found)
            copies.push_back({*found, graphics + QFileInfo(*found).fileName()});
    };
    for (int r = 0; r < kEditorRows; ++r) {
        const Competitor &record = m_editor.competitors()[r];
        // An empty row names no picture; the empty key would find a file
        // named by its extension alone.
        const QString key = pictureKey(record.lastName, record.firstName, record.middleName);
        if (!key.isEmpty() && isUsableFileKey(key))
            add(pictures.fencerPicture(key));
        else if (!key.isEmpty())
            failures.append(u"row %1: the name \"%2\" cannot name a picture file"_s.arg(r + 1).arg(key));
        if (!record.clubAbrev.isEmpty() && isUsableFileKey(record.clubAbrev))
            add(pictures.clubLogo(record.clubAbrev));
        else if (!record.clubAbrev.isEmpty())
            failures.append(
                u"row %1: the club \"%2\" cannot name a logo file"_s.arg(r + 1).arg(record.clubAbrev));
    }
    return copies;
}

void StripListTransfer::recallList(const QString &caption, const StripInfo &info, const QString &listPath)
{
    if (refuseWhileBusy())
        return;
    // The reported path must belong to this strip's own share before anything is read. An empty
    // path gets its own wording.
    if (!isStripListPathAllowed(listPath, info)) {
        const QString why =
            listPath.isEmpty()
                ? u"Strip %1 has not reported a list file."_s.arg(caption)
                : u"Strip %1 reported a list file that is not on its own share:\n%2"_s.arg(caption, listPath);
        m_ui.showMessage(QString::fromUtf16(kListNotRecalledTitle),
                         why + u"\n\nThe editor was not changed."_s);
        return;
    }
    m_busy = true;
    m_ui.showWait(true);
    // The read is capped at the largest file the strip-list layout can describe, so the worker
    // never holds more than that.
    runWithLogin<ShareRead>(
        hostOf(listPath),
        [listPath](ShareAccess &access) { return access.readFile(listPath, kStripListFileMaxBytes); },
        [this, caption](ShareRead read) { listRead(caption, read); });
}

// nameChanges is cleared first, so the notice at the end covers this recall alone. The editor is
// touched only after the whole file has been parsed: a share fault or a parse failure leaves every
// slot as it was.
void StripListTransfer::listRead(const QString &caption, const ShareRead &read)
{
    m_editor.nameChanges().clear();
    QString problem;
    if (!read.result.ok()) {
        problem = faultText(read.result);
    } else {
        const StripListFileRead file = readStripListFile(read.bytes);
        if (!file.file) {
            problem = file.failure;
        } else {
            if (file.file->competitors) {
                // All kCompetitorSlots slots are replaced, and then each editor row is rebuilt
                // from the records with the current default country and picture lookup.
                for (int slot = 0; slot < kCompetitorSlots; ++slot)
                    m_editor.competitor(slot) = (*file.file->competitors)[slot];
            }
            // Without records the rows are filled again from the records held.
            const DefaultCountryChoice defaultCountry = m_ui.defaultCountry();
            PictureLookup pictures(m_editor.folders(), m_editor.pictureFinder());
            for (int r = 0; r < kEditorRows; ++r)
                m_editor.applyListRow(r, defaultCountry, pictures);
        }
    }
    // The wait box is hidden before any message box appears.
    m_ui.showWait(false);
    if (!problem.isEmpty())
        m_ui.showMessage(QString::fromUtf16(kListNotRecalledTitle),
                         u"The list of Strip %1 could not be read: %2\n\nThe editor was not changed."_s.arg(
                             caption, problem));
    if (!m_editor.nameChanges().isEmpty()) {
        m_ui.showMessage(QString::fromUtf16(kNamesChangedTitle), storedTextNotice(m_editor.nameChanges()));
        m_editor.nameChanges().clear();
    }
    end();
}

// reset() deletes the converted temporary list. finished is emitted last, after m_busy is cleared,
// so a slot connected to it can start another transfer.
void StripListTransfer::end()
{
    m_convertedList.reset();
    m_busy = false;
    Q_EMIT finished();
}
