// Pictures to the organisation's FTP server, here a pyftpdlib server on
// loopback started by the benchmark (tests/support/ftpserver.py).
//
// Measured, with the figures they must stay under:
//   BM_UploadBitmap    One batch through the FTP worker: open, a 640x480
//                      24-bit bitmap (900 KB) sent in 100-byte blocks, close.
//                      Each full block's progress line ("bytes copied  100,
//                      of  921654") is made on the owner's thread, as the
//                      window shows it (< 0.5 s). worst_gap_ms: the longest
//                      the owner's event loop went without turning.
//   BM_SlowFinalReply  The same batch with a small file against a server
//                      that holds back its final reply to the upload for 3 s:
//                      worst_gap_ms (< 50 ms) while the worker waits.
#include "core/pictures/ftpworker.h"
#include "platform/curlftpclient.h"
#include "support/ftpserver.h"
#include "support/loopwatch.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString Uploads = u"/PelkoData/graphics/pix/Fencer_Images/Uploads"_s;
constexpr int kBlockBytes = 100;

struct Rig
{
    LoopbackFtpServer plain;
    LoopbackFtpServer slow{LoopbackFtpOptions{.finalReplyDelay = 3}};
    QTemporaryDir dir;
    QString bitmapFile;
    QString smallFile;
    QString error;

    bool setUp()
    {
        if (const QString why = LoopbackFtpServer::unavailableReason(); !why.isEmpty()) {
            error = why;
            return false;
        }
        for (LoopbackFtpServer *server : {&plain, &slow}) {
            if (!server->start() || !QDir().mkpath(server->diskPath(Uploads))) {
                error = server->errorString();
                return false;
            }
        }
        QImage image(640, 480, QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
        bitmapFile = dir.filePath(u"fencer.bmp"_s);
        smallFile = dir.filePath(u"small.jpg"_s);
        QFile small(smallFile);
        if (!image.save(bitmapFile, "BMP") || !small.open(QIODevice::WriteOnly) ||
            small.write(QByteArray(250, 'p')) != 250) {
            error = u"cannot write the files to send"_s;
            return false;
        }
        return true;
    }
};

Rig &rig()
{
    static Rig shared;
    return shared;
}

bool ready(benchmark::State &state)
{
    static const bool set = rig().setUp();
    if (!set)
        state.SkipWithError(qPrintable(u"no FTP server: "_s + rig().error));
    return set;
}

// One batch run to its end on this thread's event loop; the status lines
// the progress makes land in statusLine.
std::optional<FtpResult> sendBatch(FtpWorker &worker, const FtpServer &login, const QString &file,
                                   QString &statusLine, int &reports)
{
    QObject context;
    QEventLoop loop;
    std::optional<FtpResult> outcome;
    worker.run<FtpResult>(
        [login, file, &statusLine, &reports](FtpClient &client, const FtpWorker::Report &report) {
            FtpResult result = client.open(login);
            if (result.ok())
                result = client.upload(
                    Uploads, u"bench picture.bmp"_s, file, kBlockBytes, [&](qint64 sent, qint64 total) {
                        report([&statusLine, &reports, sent, total] {
                            statusLine = u"bytes copied %1, of %2"_s.arg(sent, 4).arg(total, 4);
                            ++reports;
                        });
                    });
            client.close();
            return result;
        },
        &context,
        [&](FtpResult result) {
            outcome = result;
            loop.quit();
        });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    return outcome;
}

void BM_UploadBitmap(benchmark::State &state)
{
    if (!ready(state))
        return;
    Rig &r = rig();
    FtpWorker worker(std::make_unique<CurlFtpClient>());
    const qint64 size = QFile(r.bitmapFile).size();
    QString statusLine;
    LoopWatch watch(1);
    watch.start();
    for (auto _ : state) {
        int reports = 0;
        const std::optional<FtpResult> result =
            sendBatch(worker, r.plain.login(), r.bitmapFile, statusLine, reports);
        if (!result || !result->ok() || reports != size / kBlockBytes) {
            state.SkipWithError(qPrintable(u"the upload did not end cleanly: "_s +
                                           (result ? result->detail : u"timed out"_s)));
            return;
        }
    }
    watch.stop();
    if (QFile(r.plain.diskPath(Uploads + u"/bench picture.bmp"_s)).size() != size)
        state.SkipWithError("the bitmap did not arrive whole");
    state.counters["worst_gap_ms"] = watch.worstGapMs();
    state.counters["blocks"] = double(size / kBlockBytes);
}
BENCHMARK(BM_UploadBitmap)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_SlowFinalReply(benchmark::State &state)
{
    if (!ready(state))
        return;
    Rig &r = rig();
    FtpWorker worker(std::make_unique<CurlFtpClient>());
    QString statusLine;
    LoopWatch watch(1);
    watch.start();
    for (auto _ : state) {
        int reports = 0;
        const std::optional<FtpResult> result =
            sendBatch(worker, r.slow.login(), r.smallFile, statusLine, reports);
        if (!result || !result->ok()) {
            state.SkipWithError(qPrintable(u"the upload did not end cleanly: "_s +
                                           (result ? result->detail : u"timed out"_s)));
            return;
        }
    }
    watch.stop();
    state.counters["worst_gap_ms"] = watch.worstGapMs();
}
BENCHMARK(BM_SlowFinalReply)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rig().plain.stop();
    rig().slow.stop();
    return 0;
}
