/*
 * Tests the LAN place and the FTP server for their picture folders on the share and FTP workers,
 * and sends each new picture to both. runLanTest or runFtpTest queues the caller's follow-up.
 * postLanTest or postFtpTest hands the work to a worker. The answer returns on this object's
 * thread to lanTestAnswered or ftpTestAnswered, which set the found flags and call endTest to run
 * the follow-ups. The follow-ups set the lamps and, after an activation, the synchronisation
 * button. copyToLan and uploadToFtp go by the flags the last tests left.
 */
#include "graphicsplaces.h"

#include "core/pictures/ftpworker.h"
#include "core/pictures/lanaccess.h"
#include "core/pictures/picturekeys.h"
#include "core/pictures/uploadstatus.h"
#include "core/shares/sharepath.h"
#include "core/shares/shareworker.h"

#include <QElapsedTimer>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The status line changes at most this often during an upload: a bitmap of
// a megabyte is ten thousand blocks, far more than anyone can read.
constexpr qint64 kProgressEveryMs = 40;

QString certificateText(const FtpResult &result)
{
    return QString::fromUtf16(result.trustStoreUnreadable ? kNoTrustStoreText : kUntrustedCertificateText);
}

// Only a certificate fault gets its own text when opening fails; every other fault reads as no
// connection.
QString openFailureText(const FtpResult &result)
{
    return result.fault == FtpFault::UntrustedCertificate ? certificateText(result)
                                                          : QString::fromUtf16(kNoInternetConnectionText);
}

} // namespace

// ftpServer() replaces the host set here with the host box, so only the user name matters until
// setFtpLogin. Each status shown is remembered so that lanTestAnswered can tell whether its own
// path text is still on the line.
GraphicsPlaces::GraphicsPlaces(ShareWorker *shares, FtpWorker *ftp, QObject *parent)
    : QObject(parent), m_shares(shares), m_ftp(ftp)
{
    m_server.host = m_settings.ftpHost;
    m_server.user = QString::fromUtf16(kDefaultFtpUser);
    connect(this, &GraphicsPlaces::statusShown, this, [this](const QString &text) { m_lastStatus = text; });
}

void GraphicsPlaces::setFtpLogin(const QString &user, const QString &password)
{
    m_server.user = user;
    m_server.password = password;
}

void GraphicsPlaces::formActivate()
{
    // Each activation takes a new number. Answers to an earlier activation that are still on a
    // worker see a different number and are ignored, so two quick activations end only once, with
    // the later tests' flags.
    const int generation = ++m_activation;
    // The button keeps its state while the tests run on the workers: a click
    // that activated the window must still reach it. The tests' outcome sets
    // it, as it would have been set after a test that blocked.
    m_lanImages = m_lanLogos = m_ftpImages = m_ftpLogos = false;
    m_activationPending = 0;
    m_activationStopped = false;
    const auto answered = [this, generation] {
        if (generation != m_activation)
            return;
        if (--m_activationPending == 0)
            finishActivation(generation);
    };
    // The count goes up before each test starts. The tests answer through the event loop, never
    // inside runLanTest or runFtpTest, so the LAN answer cannot bring the count to zero before the
    // FTP test is counted.
    if (m_settings.lanStore == 1) {
        ++m_activationPending;
        runLanTest(answered);
    }
    if (m_settings.ftpStore == 1) {
        ++m_activationPending;
        // A test that could not connect or enter the pix folder stops the whole activation: the
        // lamps keep their colours and the button is switched off.
        runFtpTest([this, generation, answered] {
            if (generation == m_activation && m_ftpStoppedEarly)
                m_activationStopped = true;
            answered();
        });
    }
    // With both boxes clear, no test runs and the activation finishes at once with all flags
    // false, so both lamps go black.
    if (m_activationPending == 0)
        finishActivation(generation);
}

void GraphicsPlaces::finishActivation(int generation)
{
    if (generation != m_activation)
        return;
    if (m_activationStopped) {
        setSyncEnabled(false);
        return;
    }
    m_lanLamp = lampColour(m_lanImages, m_lanLogos);
    m_ftpLamp = lampColour(m_ftpImages, m_ftpLogos);
    Q_EMIT lampsChanged();
    setSyncEnabled(syncRule());
}

bool GraphicsPlaces::syncRule() const
{
    // A lamp is lit unless it is black, so one ticked place with either folder found is enough.
    // For example, LAN ticked and yellow with FTP cleared enables synchronisation.
    return (m_settings.lanStore == 1 && isLampLit(m_lanLamp)) || (m_settings.ftpStore == 1 && isLampLit(m_ftpLamp));
}

void GraphicsPlaces::setSyncEnabled(bool enabled)
{
    if (m_syncEnabled == enabled)
        return;
    m_syncEnabled = enabled;
    Q_EMIT syncEnabledChanged(enabled);
}

void GraphicsPlaces::lanPathChanged(const QString &path)
{
    m_settings.lanPath = path;
    // The flags fall at once, so copyToLan sends nothing while the new path is tested. With the
    // box cleared, no test runs and the lamp keeps its colour.
    m_lanImages = m_lanLogos = false;
    if (m_settings.lanStore != 1)
        return;
    runLanTest([this] {
        m_lanLamp = lampColour(m_lanImages, m_lanLogos);
        Q_EMIT lampsChanged();
    });
}

void GraphicsPlaces::ftpHostChanged(const QString &host)
{
    m_settings.ftpHost = host;
    m_ftpImages = m_ftpLogos = false;
    runFtpTest([this] {
        // A test that stopped before the pix folder leaves the lamp as it was; only its flags and
        // status change.
        if (m_ftpStoppedEarly)
            return;
        m_ftpLamp = lampColour(m_ftpImages, m_ftpLogos);
        Q_EMIT lampsChanged();
    });
}

void GraphicsPlaces::lanStoreClicked(int value)
{
    m_settings.lanStore = value;
    // The rule first uses the lamp of the last test, so ticking a box whose lamp is lit enables
    // synchronisation before the new test answers.
    setSyncEnabled(syncRule());
    lanPathChanged(m_settings.lanPath);
}

void GraphicsPlaces::ftpStoreClicked(int value)
{
    m_settings.ftpStore = value;
    setSyncEnabled(syncRule());
    ftpHostChanged(m_settings.ftpHost);
}

void GraphicsPlaces::applySettings(const GraphicsLocationSettings &settings)
{
    // The boxes are set first so that the change rules below see them; a path or host equal to the
    // current one runs no test.
    m_settings.lanStore = settings.lanStore;
    m_settings.ftpStore = settings.ftpStore;
    if (settings.lanPath != m_settings.lanPath)
        lanPathChanged(settings.lanPath);
    if (settings.ftpHost != m_settings.ftpHost)
        ftpHostChanged(settings.ftpHost);
}

void GraphicsPlaces::runLanTest(std::function<void()> then)
{
    // Every caller's follow-up waits for the next answer. A request during a running test only
    // marks it to run again, so any number of changes in the meantime cost one more test.
    m_lan.waiters.push_back(std::move(then));
    if (m_lan.running) {
        m_lan.again = true;
        return;
    }
    m_lan.running = true;
    postLanTest();
}

void GraphicsPlaces::postLanTest()
{
    // The path is copied now, so the worker lists the path as it was when the test was posted; a
    // later change is caught by the again flag.
    const QString path = m_settings.lanPath;
    const bool usable = lanPathForm(path) != LanPathForm::Neither;
    if (!m_shares || !usable) {
        // Neither a share nor a folder: neither picture folder is there.
        // Answered through the event loop all the same, as a share's answer
        // would be.
        QMetaObject::invokeMethod(
            this,
            [this, usable] {
                lanTestAnswered({{ShareFault::BadPath, {}}, {}, {}}, usable);
            },
            Qt::QueuedConnection);
        return;
    }
    // A mounted share is a folder here, and as slow as a share when its
    // server has gone: tested on the worker too.
    m_shares->run<ShareListing>([path](ShareAccess &access) { return LanAccess(access, path).listFolder(path); },
                                this, [this](ShareListing listing) { lanTestAnswered(listing, true); });
}

void GraphicsPlaces::lanTestAnswered(const ShareListing &listing, bool usablePath)
{
    // An outdated answer is dropped and the test is posted again with the current path, while the
    // waiters stay queued. Two changes during one test thus give one more listing, and both
    // follow-ups run after it.
    if (m_lan.again) {
        m_lan.again = false;
        postLanTest();
        return;
    }
    // The text goes once the path has a usable form, unless something else
    // was shown since.
    const QString expected = QString::fromUtf16(kLanPathExpectedText);
    if (!usablePath)
        Q_EMIT statusShown(expected);
    else if (m_lastStatus == expected)
        Q_EMIT statusShown(QString());
    const LanFolders found = lanFoldersIn(listing);
    m_lanImages = found.images;
    m_lanLogos = found.logos;
    endTest(m_lan);
}

void GraphicsPlaces::runFtpTest(std::function<void()> then)
{
    m_ftpQueue.waiters.push_back(std::move(then));
    if (m_ftpQueue.running) {
        m_ftpQueue.again = true;
        return;
    }
    m_ftpQueue.running = true;
    postFtpTest();
}

void GraphicsPlaces::postFtpTest()
{
    const FtpServer server = ftpServer();
    if (!m_ftp || !isShareHost(server.host) || !isSendableLogin(server)) {
        // The client would refuse such a login too; said here so that the
        // user learns why rather than of a missing connection.
        const char16_t *status =
            isSendableLogin(server) ? kNoInternetConnectionText : kUnsendableFtpLoginText;
        QMetaObject::invokeMethod(
            this,
            [this, status] {
                FtpTestResult result;
                result.status = QString::fromUtf16(status);
                ftpTestAnswered(result);
            },
            Qt::QueuedConnection);
        return;
    }
    m_ftp->run<FtpTestResult>(
        [this, server](FtpClient &client, const FtpWorker::Report &report) {
            FtpTestResult result;
            // Each step that fails closes the client and returns, leaving stoppedEarly true and
            // both folders unfound.
            const FtpResult opened = client.open(server);
            if (!opened.ok()) {
                result.status = openFailureText(opened);
                client.close();
                return result;
            }
            // The connected text goes out through report while the worker goes on to the folder
            // checks.
            report([this] { Q_EMIT statusShown(QString::fromUtf16(kInternetConnectedText)); });
            if (!client.enterFolder(QString::fromUtf16(kFtpPixFolder)).ok()) {
                result.status = QString::fromUtf16(kNoPelkoDataAccessText);
                client.close();
                return result;
            }
            // The test counts as complete only after the pix folder is entered; each upload folder
            // that can be entered makes that kind reachable.
            result.stoppedEarly = false;
            result.images = client.enterFolder(QString::fromUtf16(kFtpImagesUploadFolder)).ok();
            result.logos = client.enterFolder(QString::fromUtf16(kFtpLogosUploadFolder)).ok();
            client.close();
            return result;
        },
        this, [this](FtpTestResult result) { ftpTestAnswered(result); });
}

void GraphicsPlaces::ftpTestAnswered(const FtpTestResult &result)
{
    // As in lanTestAnswered, an outdated answer is dropped, its status included, and the test is
    // posted again.
    if (m_ftpQueue.again) {
        m_ftpQueue.again = false;
        postFtpTest();
        return;
    }
    if (!result.status.isEmpty())
        Q_EMIT statusShown(result.status);
    m_ftpStoppedEarly = result.stoppedEarly;
    m_ftpImages = result.images;
    m_ftpLogos = result.logos;
    endTest(m_ftpQueue);
}

void GraphicsPlaces::endTest(TestQueue &queue)
{
    queue.running = false;
    // The waiters are taken out and running is cleared before any of them runs. A follow-up that
    // asks for a new test therefore starts a fresh run with its own waiter list instead of marking
    // this one for a rerun.
    const std::vector<std::function<void()>> waiters = std::exchange(queue.waiters, {});
    for (const std::function<void()> &waiter : waiters)
        waiter();
    // testsIdle comes only when neither queue is running, that is, after the last of the LAN and
    // FTP answers.
    if (!isTesting())
        Q_EMIT testsIdle();
}

void GraphicsPlaces::copyToLan(PictureKind kind, const QString &localFile, const QString &key)
{
    // A copy is sent only where the box is ticked, the last test found that kind's folder and the
    // key makes a usable file name; otherwise nothing is sent and no copyFinished comes.
    const bool found = kind == PictureKind::FencerPicture ? m_lanImages : m_lanLogos;
    if (m_settings.lanStore != 1 || !found || !m_shares || !isUsableFileKey(key))
        return;
    const QString target =
        lanPictureFile(m_settings.lanPath, kind, key + QString::fromUtf16(kSavedPictureExtension));
    // The picture just stored for the key replaces the one the LAN has.
    m_shares->run<ShareResult>(
        [localFile, target, root = m_settings.lanPath](ShareAccess &access) {
            // LanAccess sends a target that starts with '/' to this PC's folders, and any other
            // target to the share access.
            return LanAccess(access, root).copyFileTo(localFile, target, ShareCopy::Replace);
        },
        this,
        [this, target](ShareResult result) {
            if (!result.ok())
                Q_EMIT statusShown(u"not copied to the LAN share: %1 (%2)"_s.arg(target, result.detail));
            Q_EMIT copyFinished(result.ok());
        });
}

void GraphicsPlaces::uploadToFtp(PictureKind kind, const QString &localFile, const QString &key)
{
    bool &reachable = kind == PictureKind::FencerPicture ? m_ftpImages : m_ftpLogos;
    if (m_settings.ftpStore != 1 || !reachable || !m_ftp || !isUsableFileKey(key))
        return;
    struct Upload
    {
        bool entered = false;
        FtpResult result;
        qint64 bytes = 0;
    };
    const FtpServer server = ftpServer();
    const QString folder = ftpUploadFolder(kind);
    const QString name = key + QString::fromUtf16(kSavedPictureExtension);
    m_ftp->run<Upload>(
        [this, server, folder, name, localFile](FtpClient &client, const FtpWorker::Report &report) {
            Upload upload;
            upload.result = client.open(server);
            if (upload.result.ok()) {
                upload.result = client.enterFolder(folder);
                upload.entered = upload.result.ok();
            }
            if (upload.entered) {
                QElapsedTimer sinceShown;
                sinceShown.start();
                upload.result = client.upload(
                    folder, name, localFile, int(kUploadBlockBytes), [&](qint64 sent, qint64 total) {
                        upload.bytes = total;
                        if (sinceShown.elapsed() < kProgressEveryMs && total - sent >= kUploadBlockBytes)
                            return;
                        sinceShown.restart();
                        report([this, sent, total] { Q_EMIT statusShown(uploadProgressText(sent, total)); });
                    });
                if (upload.result.ok())
                    upload.bytes = QFileInfo(localFile).size();
            }
            client.close();
            return upload;
        },
        this, [this, kind](Upload upload) {
            // A failure other than no connection, a refused login or an untrusted certificate,
            // such as a folder that could not be entered, silently marks that kind unreachable
            // until the next test.
            if (!upload.entered && upload.result.fault != FtpFault::NoConnection &&
                upload.result.fault != FtpFault::LoginRefused &&
                upload.result.fault != FtpFault::UntrustedCertificate) {
                // The upload folder could not be entered: only the flag falls.
                (kind == PictureKind::FencerPicture ? m_ftpImages : m_ftpLogos) = false;
            } else if (!upload.entered) {
                Q_EMIT statusShown(upload.result.fault == FtpFault::UntrustedCertificate
                                       ? certificateText(upload.result)
                                       : QString::fromUtf16(kUploadNoConnectionText));
            } else if (!upload.result.ok()) {
                Q_EMIT statusShown(QString::fromUtf16(kUploadErrorText));
            } else {
                Q_EMIT statusShown(uploadCompleteText(upload.bytes));
            }
            Q_EMIT copyFinished(upload.entered && upload.result.ok());
        });
}
