// Synchronising pictures from the organisation's FTP server, here a pyftpdlib
// server on loopback started by the benchmark (tests/support/ftpserver.py),
// into empty local folders.
//
// Measured, with the figures they must stay under:
//   BM_SyncFromServer  2,000 pictures and 2,000 logos of 2 KB each fetched
//                      by one run of the synchronisation engine (one FTP
//                      connection per phase) into empty local folders
//                      (< 30 s). worst_gap_ms: the longest the owner's event
//                      loop went without turning meanwhile (< 50 ms).
#include "core/pictures/ftpworker.h"
#include "core/pictures/picturesync.h"
#include "core/shares/localshareaccess.h"
#include "core/shares/shareworker.h"
#include "platform/curlftpclient.h"
#include "support/ftpserver.h"
#include "support/loopwatch.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Used for each of the two folders, so a complete run copies 2 * kFilesPerFolder = 4000 files.
constexpr int kFilesPerFolder = 2000;
const QString Pix = u"/PelkoData/graphics/pix/"_s;

bool fillServer(LoopbackFtpServer &server)
{
    const QByteArray bytes(2048, 'p');
    for (const QString &folder : {u"Fencer_Images"_s, u"Club_Logos"_s}) {
        // mkpath also creates the folder itself, so the pictures below can be written.
        if (!QDir().mkpath(server.diskPath(Pix + folder + u"/Uploads"_s)))
            return false;
        for (int i = 0; i < kFilesPerFolder; ++i) {
            // The number is padded to four digits: 7 becomes P0007.jpg and 1999 becomes P1999.jpg.
            QFile file(server.diskPath(Pix + folder + u"/P%1.jpg"_s.arg(i, 4, 10, QChar(u'0'))));
            // Any failed open or short write stops the fill, and the benchmark is skipped.
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return false;
        }
    }
    return true;
}

void BM_SyncFromServer(benchmark::State &state)
{
    // Skips rather than fails when the environment cannot run the server, reporting the reason it
    // gives.
    if (const QString why = LoopbackFtpServer::unavailableReason(); !why.isEmpty()) {
        state.SkipWithError(qPrintable(why));
        return;
    }
    LoopbackFtpServer server;
    // The server is filled once and shared by every iteration; only the local folders start empty
    // each time.
    if (!server.start() || !fillServer(server)) {
        state.SkipWithError(qPrintable(u"no FTP server: "_s + server.errorString()));
        return;
    }
    // The share side is rooted at an empty temporary folder.
    QTemporaryDir lan;
    ShareWorker shares(std::make_unique<LocalShareAccess>(lan.path()));
    FtpWorker ftp(std::make_unique<CurlFtpClient>());
    LoopWatch watch(1);
    double worstGap = 0;
    int copied = 0;
    for (auto _ : state) {
        // Folder creation and setting up the sync object are not timed.
        state.PauseTiming();
        // A new temporary folder for each iteration, so the sync always starts into empty folders;
        // it is removed when the iteration ends.
        QTemporaryDir local;
        SyncPlaces places;
        places.localImages = local.filePath(u"Fencer_Images/"_s);
        places.localLogos = local.filePath(u"Club_Logos/"_s);
        QDir().mkpath(places.localImages);
        QDir().mkpath(places.localLogos);
        places.lanRoot = u"\\\\NOLAN\\pix\\"_s;
        places.server = server.login();
        // One chained assignment sets all three flags to true, so both the pictures and the logos
        // are fetched over FTP.
        places.ftpOn = places.ftpImagesReachable = places.ftpLogosReachable = true;
        PictureSync sync(&shares, &ftp);
        QEventLoop loop;
        QStringList failed;
        // Connected before start(); the names received are the failures that the check below
        // reports. Using the loop as context ties the connection's lifetime to the loop.
        QObject::connect(&sync, &PictureSync::runFinished, &loop, [&](const QStringList &names) {
            failed = names;
            loop.quit();
        });
        state.ResumeTiming();

        watch.start();
        sync.start(places);
        // An upper bound of 120 s; a run cut short this way shows up as a shortfall in the check
        // below.
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        watch.stop();

        state.PauseTiming();
        // The largest gap seen over all iterations.
        worstGap = std::max(worstGap, watch.worstGapMs());
        copied = sync.progress().filesCopied;
        // Counts the files actually on disk, independently of the engine's own progress figure.
        const qsizetype arrived = QDir(places.localImages).entryList(QDir::Files).size() +
                                  QDir(places.localLogos).entryList(QDir::Files).size();
        // All three checks must hold: for example 3999 copied gives the error "3999 copied, 3999
        // arrived, 0 failed", and the counters are never set.
        if (!failed.isEmpty() || copied != 2 * kFilesPerFolder || arrived != copied) {
            state.SkipWithError(qPrintable(
                u"%1 copied, %2 arrived, %3 failed"_s.arg(copied).arg(arrived).arg(failed.size())));
            return;
        }
        state.ResumeTiming();
    }
    // The figure from the last iteration.
    state.counters["files"] = copied;
    state.counters["worst_gap_ms"] = worstGap;
}

} // namespace

// A single wall-clock run, measured in seconds; wall time is used because the work happens while
// this thread waits in the event loop.
BENCHMARK(BM_SyncFromServer)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

int main(int argc, char **argv)
{
    // Created before any benchmark runs, because they use event loops and timers.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
