// Lists to a strip PC's share over SMB, against a private smbd on loopback
// (run as root: a smbd of an ordinary user refuses guest writes).
//
// Measured, with the figures they must stay under:
//   BM_DropToStrip    A list dropped on a strip: the destination found, the
//                     list copied and loaded into the editor, then 16 pictures
//                     and 16 logos of 200 KB each copied into the share's
//                     "Graphics\Pix\" (< 1 s). The counter worst_gap_ms is the
//                     longest the event loop went without turning (< 50 ms).
//   BM_SilentHost     The same drop on a strip whose host takes the
//                     connection and never answers: it ends with the
//                     destination error after the share client's time-out,
//                     and the event loop goes on all along (worst_gap_ms < 50).
#include "core/database/database.h"
#include "core/lists/competitoreditor.h"
#include "core/lists/listfile.h"
#include "core/lists/striptransfer.h"
#include "core/shares/shareworker.h"
#include "platform/smbshareaccess.h"
#include "support/loopwatch.h"
#include "support/sambaserver.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPictureBytes = 200 * 1024;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray noise(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

struct Venue
{
    SambaServer samba;
    QTemporaryDir dir;
    DataFolders folders;
    Database database;
    std::unique_ptr<CompetitorEditor> editor;
    std::unique_ptr<ShareWorker> worker;
    std::unique_ptr<StripListTransfer> transfer;
    QStringList messages;
    QString error;

    bool setUp()
    {
        if (const QString why = SambaServer::unavailableReason(); !why.isEmpty()) {
            error = why;
            return false;
        }
        if (!samba.start()) {
            error = samba.errorString();
            return false;
        }
        QDir().mkpath(samba.shareFolder(u"PelkoData"_s) + u"/Graphics/Pix"_s);
        folders = DataFolders::fromDocuments(dir.path());
        for (const QString &folder : {folders.fencerImagesFolder(), folders.clubLogosFolder(),
                                      folders.flagFolder, folders.listsFolder()})
            QDir().mkpath(folder);
        database.countries().add({u"France"_s, {u"FRA"_s, u"fra.bmp"_s}});
        CompetitorTable list;
        for (int r = 0; r < kEditorRows; ++r) {
            const QString last = u"Last%1"_s.arg(r);
            const QString club = u"C%1"_s.arg(r);
            list[r] = Competitor{last, u"First"_s, {}, {}, u"FRA"_s, {}, u"Club "_s + club, club, 0, 0, {}};
            database.clubs().add({u"Club "_s + club, {club}});
            if (!writeFile(folders.fencerImagesFolder() + last + u"First.jpg"_s, noise(kPictureBytes)) ||
                !writeFile(folders.clubLogosFolder() + club + u".bmp"_s, noise(kPictureBytes)))
                return false;
        }
        if (!writeFile(folders.listsFolder() + u"semi.kpx"_s, writeListFile(list, 4)))
            return false;
        editor = std::make_unique<CompetitorEditor>(database, folders);
        worker = std::make_unique<ShareWorker>(std::make_unique<SmbShareAccess>(samba.port()));
        StripTransferUi ui;
        ui.showMessage = [this](const QString &title, const QString &) { messages << title; };
        ui.confirm = [](const QString &, const QString &) { return true; };
        ui.showCopying = [](bool) {};
        ui.showWait = [](bool) {};
        ui.defaultCountry = [] { return DefaultCountryChoice{}; };
        transfer = std::make_unique<StripListTransfer>(*editor, *worker, nullptr, ui);
        return true;
    }

    // One drop, run to its end; false when it did not end in time.
    bool drop(const QString &host, const QString &dataPath, int timeoutMs)
    {
        QEventLoop loop;
        QObject::connect(transfer.get(), &StripListTransfer::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.exit(1); });
        transfer->dropList(u"5"_s, StripInfo{u"127.0.0.1"_s, dataPath, u"\\\\"_s + host},
                           folders.listsFolder(), u"semi.kpx"_s);
        return loop.exec() == 0;
    }
};

Venue &venue()
{
    static Venue shared;
    return shared;
}

bool ready(benchmark::State &state)
{
    static const bool set = venue().setUp();
    if (!set)
        state.SkipWithError(qPrintable(u"no Samba server: "_s + venue().error));
    return set;
}

void BM_DropToStrip(benchmark::State &state)
{
    if (!ready(state))
        return;
    Venue &v = venue();
    LoopWatch watch(1);
    watch.start();
    for (auto _ : state) {
        v.messages.clear();
        if (!v.drop(u"127.0.0.1"_s, u"\\PelkoData\\"_s, 30000) || !v.messages.isEmpty()) {
            state.SkipWithError("the drop did not end cleanly");
            return;
        }
    }
    watch.stop();
    const int copied = int(QDir(v.samba.shareFolder(u"PelkoData"_s) + u"/Graphics/Pix"_s).entryList(QDir::Files).size());
    if (copied != 2 * kEditorRows)
        state.SkipWithError(qPrintable(u"%1 of %2 pictures and logos reached the share"_s.arg(copied).arg(2 * kEditorRows)));
    state.counters["worst_gap_ms"] = watch.worstGapMs();
    state.counters["files"] = copied;
}
BENCHMARK(BM_DropToStrip)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_SilentHost(benchmark::State &state)
{
    if (!ready(state))
        return;
    Venue &v = venue();
    QTcpServer silent;
    if (!silent.listen(QHostAddress(u"127.0.0.2"_s), quint16(v.samba.port()))) {
        state.SkipWithError("cannot listen on 127.0.0.2");
        return;
    }
    QList<QTcpSocket *> held;
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection())
            held << socket;
    });
    LoopWatch watch(1);
    watch.start();
    for (auto _ : state) {
        v.messages.clear();
        if (!v.drop(u"127.0.0.2"_s, QString(), 60000) || v.messages != QStringList{u"Destination Path Error"_s}) {
            state.SkipWithError("the drop on a silent host did not end with the destination error");
            return;
        }
    }
    watch.stop();
    state.counters["worst_gap_ms"] = watch.worstGapMs();
}
BENCHMARK(BM_SilentHost)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    venue().samba.stop();
    return 0;
}
