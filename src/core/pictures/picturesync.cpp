/*
 * Synchronises fencer pictures and club logos between the local folders, a LAN share and an FTP
 * server. refresh() lists the folders: local and LAN through the share worker, then FTP through
 * the FTP worker, publishing each set with listsChanged. start() reads the folders again and walks
 * eight phases in order, each a transfer direction first for pictures and then for logos. Share
 * copies run one file per job, and each job's reply starts the next. An FTP phase runs whole on
 * the FTP worker and reports each file back on the owner's thread. Progress signals are throttled
 * by a single-shot timer, and failures collect in m_failed until runFinished.
 */
#include "picturesync.h"

#include "core/app/filelookup.h"
#include "core/pictures/ftpworker.h"
#include "core/pictures/graphicslocations.h"
#include "core/pictures/graphicsplaces.h"
#include "core/pictures/lanaccess.h"
#include "core/pictures/syncjobs.h"
#include "core/shares/shareworker.h"

#include <QSet>

using namespace Qt::StringLiterals;

// A store setting of exactly 1 turns the LAN or the FTP side on; any other value leaves it off.
SyncPlaces syncPlacesOf(const GraphicsPlaces &places, const DataFolders &folders, const FtpServer &server)
{
    const GraphicsLocationSettings &settings = places.settings();
    SyncPlaces sync;
    sync.localImages = folders.fencerImagesFolder();
    sync.localLogos = folders.clubLogosFolder();
    sync.lanRoot = settings.lanPath;
    sync.server = server;
    sync.lanOn = settings.lanStore == 1;
    sync.ftpOn = settings.ftpStore == 1;
    sync.lanImagesFound = places.lanImagesFound();
    sync.lanLogosFound = places.lanLogosFound();
    sync.ftpImagesReachable = places.ftpImagesReachable();
    sync.ftpLogosReachable = places.ftpLogosReachable();
    return sync;
}

namespace {

// The counters change at most this often while files fly by.
constexpr int kShowEveryMs = 40;
// Four transfers times two kinds.
constexpr int kPhaseCount = 8;

enum class Transfer
{
    LanToLocal,
    LocalToLan,
    FtpToLocal,
    LocalToFtp
};

// Phases 1 to 8 as indexes 0 to 7: each transfer for pictures, then logos.
Transfer transferOf(int index)
{
    // Index 5 gives 5 / 2 = 2, FtpToLocal, and is odd, so it is the logo download.
    return Transfer(index / 2);
}

bool isLogos(int index)
{
    return index % 2 == 1;
}

PictureKind kindOf(int index)
{
    return isLogos(index) ? PictureKind::ClubLogo : PictureKind::FencerPicture;
}

QString localFolder(const SyncPlaces &places, bool logos)
{
    return logos ? places.localLogos : places.localImages;
}

// A phase runs only when its side is turned on and its folder was found, or the server was
// reachable, for that kind. Both LAN directions share one gate, and so do both FTP directions.
bool gateHolds(const SyncPlaces &places, int index)
{
    const bool logos = isLogos(index);
    switch (transferOf(index)) {
    case Transfer::LanToLocal:
    case Transfer::LocalToLan:
        return places.lanOn && (logos ? places.lanLogosFound : places.lanImagesFound);
    case Transfer::FtpToLocal:
    case Transfer::LocalToFtp:
        return places.ftpOn && (logos ? places.ftpLogosReachable : places.ftpImagesReachable);
    }
    // Reached only by a value outside the four transfers.
    return false;
}

// The phases that need a LAN folder's list: its copies both ways, and the
// downloads that pass over the names on it.
bool needsLanList(Transfer transfer)
{
    return transfer != Transfer::LocalToFtp;
}

// A LAN picture folder as a run sees it.
struct LanList
{
    QStringList files;
    QStringList links;
    QString failure; // why it was not listed; "" when it was
};

struct FolderLists
{
    QStringList localImages;
    QStringList localLogos;
    LanList lanImages;
    LanList lanLogos;
};

LanList lanList(ShareAccess &access, const QString &lanRoot, PictureKind kind)
{
    // An empty name gives the LAN folder itself. A failure without detail still needs a text,
    // because an empty failure means the listing worked.
    ShareListing listing = access.listFolder(lanPictureFile(lanRoot, kind, {}));
    if (!listing.result.ok())
        return {{}, {}, listing.result.detail.isEmpty() ? u"not listed"_s : listing.result.detail};
    // Sorted without regard to case, so downloads go through the names in a stable order.
    listing.files.sort(Qt::CaseInsensitive);
    return {listing.files, listing.links, {}};
}

} // namespace

// The cancel flag is shared so that FTP jobs can hold it (job.cancel) and read it on the worker.
// The destructor sets it.
PictureSync::PictureSync(ShareWorker *shares, FtpWorker *ftp, QObject *parent)
    : QObject(parent), m_shares(shares), m_ftp(ftp), m_cancel(std::make_shared<std::atomic<bool>>(false))
{
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(kShowEveryMs);
    // The timer only flushes a progress change that showProgress() held back.
    connect(&m_showTimer, &QTimer::timeout, this, [this] {
        if (m_showPending)
            emitProgress();
    });
}

PictureSync::~PictureSync()
{
    // A job still running stops after its current file.
    m_cancel->store(true);
}

void PictureSync::refresh(const SyncPlaces &places, const QString &selectedPicture,
                          const QString &selectedLogo)
{
    // A call during a listing or a run is dropped, not queued.
    if (m_listing || m_running)
        return;
    m_listing = true;
    m_places = places;
    // Progress first shows the picture folders with the selected picture. listFtp() may switch it
    // to the logo folders afterwards.
    m_progress.fromDir = places.localImages;
    // Not the last run's names: that file may be long gone.
    m_progress.fromFile = m_progress.toFile = selectedPicture;
    m_progress.toDir = ftpPictureFolder(PictureKind::FencerPicture);
    emitProgress();
    // The order is local and LAN lists, then FTP lists, then listingFinished.
    readFolders([this, selectedLogo] { listFtp(selectedLogo); });
}

void PictureSync::readFolders(std::function<void()> then)
{
    // The read runs on the share worker, so it works on its own copy of the places, not on
    // members.
    const SyncPlaces places = m_places;
    auto read = [places](ShareAccess *access) {
        FolderLists lists;
        lists.localImages = localFileNames(places.localImages);
        lists.localLogos = localFileNames(places.localLogos);
        // Without share access the LAN lists stay empty with no failure; the LAN phases then end
        // at the missing share worker.
        if (access) {
            LanAccess lan(*access, places.lanRoot);
            lists.lanImages = lanList(lan, places.lanRoot, PictureKind::FencerPicture);
            lists.lanLogos = lanList(lan, places.lanRoot, PictureKind::ClubLogo);
        }
        return lists;
    };
    // done stores the lists and continues with then, in that order, so the next step sees the
    // fresh lists.
    auto done = [this, then = std::move(then)](const FolderLists &lists) {
        m_lists.localImages = lists.localImages;
        m_lists.localLogos = lists.localLogos;
        m_lists.lanImages = lists.lanImages.files;
        m_lists.lanLogos = lists.lanLogos.files;
        // A folder the graphics locations did not find is not this venue's:
        // its listing fails as expected, and nothing waits for its list.
        m_lists.lanImagesFailure = m_places.lanImagesFound ? lists.lanImages.failure : QString();
        m_lists.lanLogosFailure = m_places.lanLogosFound ? lists.lanLogos.failure : QString();
        m_lanImageLinks = lists.lanImages.links;
        m_lanLogoLinks = lists.lanLogos.links;
        Q_EMIT listsChanged();
        then();
    };
    // With no share worker, the read, done and then all run before readFolders() returns.
    if (!m_shares) {
        done(read(nullptr));
        return;
    }
    m_shares->run<FolderLists>([read](ShareAccess &access) { return read(&access); }, this, done);
}

void PictureSync::listFtp(const QString &selectedLogo)
{
    const auto finished = [this] {
        m_listing = false;
        Q_EMIT listingFinished();
    };
    // Without an FTP worker the listing ends with the FTP lists unchanged.
    if (!m_ftp) {
        finished();
        return;
    }
    const FtpServer server = m_places.server;
    m_ftp->run<FtpFolderLists>(
        [server](FtpClient &client, const FtpWorker::Report &) { return listFtpFolders(client, server); },
        this,
        [this, finished, selectedLogo](const FtpFolderLists &lists) {
            // A folder the job did not list keeps its previous list.
            if (lists.images)
                m_lists.ftpImages = *lists.images;
            if (lists.logos)
                m_lists.ftpLogos = *lists.logos;
            m_lists.ftpImagesFailure = lists.imagesFailure;
            // Not tried after an empty picture folder: its list stays as it was.
            if (lists.logos || !lists.logosFailure.isEmpty())
                m_lists.ftpLogosFailure = lists.logosFailure;
            // The logo folder's turn came unless the picture folder could not
            // be entered or was empty.
            if (lists.logos || (lists.images && !lists.emptyFolder)) {
                m_progress.fromDir = m_places.localLogos;
                m_progress.fromFile = m_progress.toFile = selectedLogo;
                m_progress.toDir = ftpPictureFolder(PictureKind::ClubLogo);
                emitProgress();
            }
            Q_EMIT listsChanged();
            finished();
            // Emitted after listingFinished, so the listing counts as over when the empty FTP
            // folder is reported.
            if (lists.emptyFolder)
                Q_EMIT ftpFolderEmpty();
        });
}

void PictureSync::start(const SyncPlaces &places)
{
    // A second start during a run is dropped. Otherwise failures, the cancel flag and the counters
    // all begin afresh.
    if (m_running)
        return;
    m_running = true;
    m_places = places;
    m_failed.clear();
    m_cancel->store(false);
    m_progress = SyncProgress();
    emitProgress();
    // Every run sees the folders as they are now, pictures taken since included.
    readFolders([this] {
        reportUnlistedLan();
        runPhase(0);
    });
}

void PictureSync::reportUnlistedLan()
{
    // For each kind, a LAN listing failure is reported once, and only when a phase that needs that
    // list would have run. For logos these are phase index 1, whose gate is also the LAN upload's,
    // and phase index 5, the FTP download.
    for (const bool logos : {false, true}) {
        const int lanPhase = logos ? 1 : 0;
        const int downloadPhase = logos ? 5 : 4;
        if (lanFailure(logos).isEmpty() ||
            !(gateHolds(m_places, lanPhase) || gateHolds(m_places, downloadPhase)))
            continue;
        m_failed << u"LAN %1 not listed: %2 (its copies and FTP downloads skipped)"_s.arg(
            pictureFolderName(kindOf(lanPhase)), lanFailure(logos));
    }
}

const QString &PictureSync::lanFailure(bool logos) const
{
    return logos ? m_lists.lanLogosFailure : m_lists.lanImagesFailure;
}

void PictureSync::cancel()
{
    m_cancel->store(true);
}

void PictureSync::runPhase(int index)
{
    // Phase index 8 or a cancel ends the run. Cancel is checked here between phases and between
    // files.
    if (index >= kPhaseCount || m_cancel->load()) {
        finish();
        return;
    }
    const bool logos = isLogos(index);
    const Transfer transfer = transferOf(index);
    const QString local = localFolder(m_places, logos);
    // The folder pair is set even for a phase about to be skipped, so the progress shows where the
    // run has got to.
    switch (transfer) {
    case Transfer::LanToLocal:
        m_progress.fromDir = lanPictureFolder(m_places.lanRoot, kindOf(index));
        m_progress.toDir = local;
        break;
    case Transfer::LocalToLan:
        m_progress.fromDir = local;
        m_progress.toDir = lanPictureFolder(m_places.lanRoot, kindOf(index));
        break;
    case Transfer::FtpToLocal:
        m_progress.fromDir = ftpPictureFolder(kindOf(index));
        m_progress.toDir = local;
        break;
    case Transfer::LocalToFtp:
        m_progress.fromDir = local;
        m_progress.toDir = ftpUploadFolder(kindOf(index));
        break;
    }
    showProgress();
    // A skipped phase goes straight on to the next. The recursion is at most eight deep.
    if (!gateHolds(m_places, index) || (needsLanList(transfer) && !lanFailure(logos).isEmpty())) {
        runPhase(index + 1);
        return;
    }
    // FTP phases need no share worker; they are handed to the FTP worker.
    if (transfer == Transfer::FtpToLocal || transfer == Transfer::LocalToFtp) {
        runFtpPhase(index);
        return;
    }
    if (!m_shares) {
        runPhase(index + 1);
        return;
    }
    QStringList names;
    // A download takes every LAN file name. Links are refused up front, and each one counts as a
    // failure.
    if (transfer == Transfer::LanToLocal) {
        names = logos ? m_lists.lanLogos : m_lists.lanImages;
        for (const QString &link : logos ? m_lanLogoLinks : m_lanImageLinks)
            fileDone(link, u"refused: a symbolic link"_s);
    } else {
        // The comparison is case-sensitive. A local name that the LAN holds in other letter case
        // is still tried, and the NewOnly copy refuses it.
        const QStringList &lanList = logos ? m_lists.lanLogos : m_lists.lanImages;
        const QSet<QString> lan(lanList.cbegin(), lanList.cend());
        for (const QString &name : logos ? m_lists.localLogos : m_lists.localImages)
            if (!lan.contains(name))
                names << name;
    }
    copyNextShareFile(index, names, 0);
}

// Handles one file per call. The job's reply calls this again with next + 1, so copies run one
// after another and the owner's thread is never blocked.
void PictureSync::copyNextShareFile(int index, QStringList names, qsizetype next)
{
    // Our own temporaries, left by a cut copy, are passed over silently;
    // names no key could have are refused here, without a job each.
    for (; next < names.size(); ++next) {
        if (m_cancel->load()) {
            finish();
            return;
        }
        // Passed over without fileDone(), so temporaries count neither as copied nor as failed.
        if (names[next].startsWith(u'~'))
            continue;
        m_progress.fromFile = m_progress.toFile = names[next];
        const QString refused = refusedNameReason(names[next]);
        // An empty reason means this name can be copied; the loop stops here with next on it.
        if (refused.isEmpty())
            break;
        fileDone(names[next], refused);
    }
    // Every remaining name was skipped or refused, so the run moves to the next phase without a
    // job.
    if (next >= names.size()) {
        runPhase(index + 1);
        return;
    }
    const QString name = names[next];
    const bool logos = isLogos(index);
    // Paths are built on the owner's thread; the job captures only plain values.
    const QString local = fileInFolder(localFolder(m_places, logos), name);
    const QString lan = lanPictureFile(m_places.lanRoot, kindOf(index), name);
    const QString localDir = localFolder(m_places, logos);
    const QString lanRoot = m_places.lanRoot;
    std::function<QString(ShareAccess &)> job;
    if (transferOf(index) == Transfer::LanToLocal) {
        job = [lan, localDir, name, lanRoot](ShareAccess &access) {
            LanAccess place(access, lanRoot);
            return copyShareFileToLocal(place, lan, localDir, name);
        };
    } else {
        job = [local, lan, lanRoot](ShareAccess &access) {
            // Refused here as every PC would refuse it coming back.
            if (const QString refused = oversizeReason(local); !refused.isEmpty())
                return refused;
            // A plain copy: the LAN may hold the name in other letter case,
            // which to the strips is the same file, another picture.
            LanAccess place(access, lanRoot);
            const ShareResult copied = place.copyFileTo(local, lan, ShareCopy::NewOnly);
            if (copied.ok())
                return QString();
            if (copied.fault == ShareFault::Exists)
                return u"not copied: the LAN place already has this name (letter case aside)"_s;
            return copied.detail.isEmpty() ? u"failed"_s : copied.detail;
        };
    }
    // The reply records this file, then starts the next one.
    m_shares->run<QString>(std::move(job), this,
                           [this, index, names = std::move(names), next, name](const QString &failure) {
                               fileDone(name, failure);
                               copyNextShareFile(index, names, next + 1);
                           });
}

void PictureSync::runFtpPhase(int index)
{
    if (!m_ftp) {
        // A missing FTP worker is handled as a failed connection, so ftpPhaseEnded() applies its
        // usual rules.
        ftpPhaseEnded(index, FtpPhaseOutcome{{FtpFault::NoConnection, u"no FTP client"_s}, false, {}, {}});
        return;
    }
    const bool logos = isLogos(index);
    FtpPhaseJob job;
    job.server = m_places.server;
    job.upload = transferOf(index) == Transfer::LocalToFtp;
    job.folder = ftpPictureFolder(kindOf(index));
    job.uploadFolder = ftpUploadFolder(kindOf(index));
    job.localFolder = localFolder(m_places, logos);
    job.cancel = m_cancel;
    if (job.upload)
        job.names = logos ? m_lists.localLogos : m_lists.localImages;
    else
        job.skip = logos ? m_lists.lanLogos : m_lists.lanImages;

    m_ftp->run<FtpPhaseOutcome>(
        [this, job](FtpClient &client, const FtpWorker::Report &report) {
            // Runs on the FTP worker: `this` is only handed on to the reports,
            // which run on the owner's thread.
            const FileDone fileDone = [this, &report](const FtpFileOutcome &outcome) {
                report([this, outcome] {
                    m_progress.fromFile = m_progress.toFile = outcome.name;
                    if (!outcome.silent)
                        this->fileDone(outcome.name, outcome.failure);
                });
            };
            const BytesSent bytesSent = [this, &report](qint64 delta) {
                report([this, delta] {
                    m_progress.bytesCopied += delta;
                    showProgress();
                });
            };
            return runFtpPhaseJob(client, job, fileDone, bytesSent);
        },
        this, [this, index](const FtpPhaseOutcome &outcome) { ftpPhaseEnded(index, outcome); });
}

void PictureSync::ftpPhaseEnded(int index, const FtpPhaseOutcome &outcome)
{
    // The stored FTP list changes only when this phase listed the folder or failed to list it.
    if (outcome.listed || !outcome.listFailure.isEmpty()) {
        if (outcome.listed)
            (isLogos(index) ? m_lists.ftpLogos : m_lists.ftpImages) = *outcome.listed;
        (isLogos(index) ? m_lists.ftpLogosFailure : m_lists.ftpImagesFailure) = outcome.listFailure;
        Q_EMIT listsChanged();
    }
    // Phase indexes 4 to 7 are picture download, logo download, picture upload and logo upload. A
    // lost connection at index 6 lets index 7 try. At index 4 it ends the run, which skips every
    // upload.
    if (!outcome.opened.ok()) {
        m_failed << u"FTP server: %1"_s.arg(outcome.opened.detail.isEmpty() ? u"no connection"_s
                                                                            : outcome.opened.detail);
        // Without the server only the picture uploads let the logo uploads
        // try again; every other FTP phase ends the run.
        if (transferOf(index) == Transfer::LocalToFtp && !isLogos(index))
            runPhase(index + 1);
        else
            finish();
        return;
    }
    // A listing failure is recorded and the run goes on. A logo upload whose folder was not
    // entered ends the run without a message.
    if (!outcome.listFailure.isEmpty()) {
        m_failed << u"FTP server: %1"_s.arg(outcome.listFailure);
    } else if (!outcome.entered && transferOf(index) == Transfer::LocalToFtp && isLogos(index)) {
        finish();
        return;
    }
    runPhase(index + 1);
}

void PictureSync::fileDone(const QString &name, const QString &failure)
{
    // An empty failure counts as one more file copied. Otherwise the failure is recorded as "name:
    // reason". fileFinished is emitted either way.
    if (failure.isEmpty())
        ++m_progress.filesCopied;
    else
        m_failed << u"%1: %2"_s.arg(name, failure);
    showProgress();
    Q_EMIT fileFinished(name, failure.isEmpty());
}

void PictureSync::showProgress()
{
    // Within 40 ms of the last signal a change is only marked pending, and the timer's timeout
    // sends a single signal for it. So a hundred files finished in that window give one
    // progressChanged.
    if (m_showTimer.isActive()) {
        m_showPending = true;
        return;
    }
    emitProgress();
}

void PictureSync::emitProgress()
{
    m_showPending = false;
    // Each signal restarts the 40 ms window.
    m_showTimer.start();
    Q_EMIT progressChanged();
}

void PictureSync::finish()
{
    // Emitted at once, past the throttle, so the final counts are shown before runFinished.
    m_running = false;
    emitProgress();
    Q_EMIT runFinished(m_failed);
}
