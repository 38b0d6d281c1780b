// A room of fencing strips streaming to a plain socket, as the monitor reads
// them: nothing before the request, then the state and 25 messages a second;
// and the strip-sim tool playing the sample fencers. Strips 911 to 913.
#include "framedstream.h"
#include "support/boutroom.h"
#include "support/fencerpool.h"
#include "support/stripfleet.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSet>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

#include <memory>

using namespace Qt::StringLiterals;
using namespace framedstream;

namespace {

constexpr int kWaitMs = 10000;
const QByteArray kRequest("\xff\x00", 2);

std::shared_ptr<const FencerPool> someFencers()
{
    static const auto pool = std::make_shared<const FencerPool>(FencerPool::generated(11));
    return pool;
}

// Reads until the peer has been quiet for a while.
QByteArray drain(QTcpSocket &socket, int quietMs = 150)
{
    QByteArray bytes;
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < quietMs) {
        QTest::qWait(10);
        const QByteArray more = socket.readAll();
        if (!more.isEmpty()) {
            bytes += more;
            quiet.restart();
        }
    }
    return bytes;
}

std::unique_ptr<QTcpSocket> connectTo(const QHostAddress &address, int strip)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(address, simDataPort(strip));
    if (!QTest::qWaitFor([&] { return socket->state() == QAbstractSocket::ConnectedState; }, kWaitMs))
        return nullptr;
    return socket;
}

} // namespace

class TestBoutRoom : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roomStreamsOnRequest();
    void roomTimerKeepsThePace();
    void toolPlaysTheSampleFencers();
};

void TestBoutRoom::roomStreamsOnRequest()
{
    const int strip = 911;
    StripSimulator simulator(strip);
    QVERIFY2(simulator.listen(), qPrintable(simulator.errorString()));
    BoutRoom room({&simulator}, someFencers(), 5);
    const BoutPlayer *player = room.player(strip);
    QVERIFY(player);
    QCOMPARE(room.player(912), nullptr);
    room.tick(90'000); // a bout under way before anybody looks

    const auto monitor = connectTo(QHostAddress(QHostAddress::LocalHost), strip);
    QVERIFY(monitor);
    QVERIFY(simulator.waitForConnection(kWaitMs));
    room.tick(91'000);
    QVERIFY2(drain(*monitor).isEmpty(), "a strip sends nothing before the request");

    monitor->write(kRequest);
    QVERIFY(QTest::qWaitFor([&] { return room.requestCount(strip) == 1; }, kWaitMs));
    for (qint64 ms = 91'100; ms <= 111'000; ms += 100) {
        room.tick(ms);
        QCoreApplication::processEvents();
    }
    const QByteArray stream = drain(*monitor);
    const Framed framed = frame(stream);
    QVERIFY(framed.wellFormed);
    QCOMPARE(framed.consumed, stream.size());
    QCOMPARE(framed.messages.first().type, 1);
    // The state, then 20 seconds at 25 a second.
    QVERIFY2(std::abs(framed.messages.size() - (4 + 500)) <= 2,
             qPrintable(QString::number(framed.messages.size())));

    int clockMessages = 0, countingDown = 0, lastClock = -1;
    for (const Message &m : framed.messages) {
        if (m.type == 2)
            QVERIFY(std::max(m.at(4), m.at(5)) <= player->target());
        if (m.type != 4)
            continue;
        ++clockMessages;
        countingDown += lastClock >= 0 && m.tenths() < lastClock;
        lastClock = m.tenths();
    }
    QVERIFY(clockMessages > framed.messages.size() * 3 / 4);
    QVERIFY2(countingDown >= 50,
             qPrintable(QString::number(countingDown))); // two seconds of fencing at least

    // The request again, as when the user opens the repeater: the whole state at once.
    monitor->write(kRequest);
    QVERIFY(QTest::qWaitFor([&] { return room.requestCount(strip) == 2; }, kWaitMs));
    const QByteArray answer = drain(*monitor);
    QCOMPARE(answer, player->currentState());
    QCOMPARE(frame(answer).messages.first().type, 1);

    // A new connection waits for its own request.
    monitor->disconnectFromHost();
    QVERIFY(simulator.waitForDisconnection(kWaitMs));
    const auto again = connectTo(QHostAddress(QHostAddress::LocalHost), strip);
    QVERIFY(again);
    QVERIFY(simulator.waitForConnection(kWaitMs));
    room.tick(112'000);
    QVERIFY(drain(*again).isEmpty());
    QCOMPARE(room.requestCount(strip), 0);
}

void TestBoutRoom::roomTimerKeepsThePace()
{
    // The room's own timer plays in real time: a message a beat and never
    // more than the time allows (a slow machine can only fall behind), and
    // in many small pieces rather than a burst now and then.
    const int strip = 912;
    StripSimulator simulator(strip);
    QVERIFY2(simulator.listen(), qPrintable(simulator.errorString()));
    BoutRoom room({&simulator}, someFencers(), 6);
    // Started before the room, so its play time can never be ahead of this clock.
    QElapsedTimer clock;
    clock.start();
    room.start();
    const auto monitor = connectTo(QHostAddress(QHostAddress::LocalHost), strip);
    QVERIFY(monitor);
    monitor->write(kRequest);

    // The state, then a second and a half of beats.
    constexpr qsizetype kStateMessages = 4;
    constexpr qsizetype kBeats = 1500 / BoutPlayer::kBeatMs;
    QByteArray stream;
    int arrivals = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QByteArray more = monitor->readAll();
            arrivals += !more.isEmpty();
            stream += more;
            return frame(stream).messages.size() >= kStateMessages + kBeats;
        },
        kWaitMs));
    const qint64 elapsed = clock.elapsed();
    const Framed framed = frame(stream);
    QVERIFY(framed.wellFormed);
    QCOMPARE(framed.messages.first().type, 1);
    const qsizetype beats = framed.messages.size() - kStateMessages;
    QVERIFY2(beats <= elapsed / BoutPlayer::kBeatMs + 2,
             qPrintable(u"%1 beats in %2 ms"_s.arg(beats).arg(elapsed)));
    // A timer ticking once a second would bring these beats in two or three
    // pieces; a busy machine only merges a few of the many.
    QVERIFY2(arrivals >= 5, qPrintable(QString::number(arrivals)));
}

void TestBoutRoom::toolPlaysTheSampleFencers()
{
    const int strip = 913;
    QUdpSocket status;
    QVERIFY(status.bind(QHostAddress(QHostAddress::LocalHost), simStatusPort(strip),
                        QAbstractSocket::DontShareAddress));
    QProcess tool;
    tool.start(QString::fromUtf8(STRIPSIM_EXE),
               {u"--strips"_s, QString::number(strip), u"--bouts"_s, u"--fencers"_s,
                QStringLiteral(SAMPLE_DIR "/fencers.csv"), u"--seed"_s, u"8"_s, u"--announce-every"_s,
                u"100"_s, u"--duration"_s, u"30"_s});
    QVERIFY(tool.waitForStarted(kWaitMs));

    // Its share's folder follows the announcement, so the monitor's address table shows the whole path.
    QList<QByteArray> texts;
    QVERIFY(QTest::qWaitFor(
        [&] {
            while (status.hasPendingDatagrams())
                texts.append(status.receiveDatagram().data());
            return texts.size() >= 2;
        },
        kWaitMs));
    QCOMPARE(texts.at(0), QByteArray("127.1.3.145"));
    QCOMPARE(texts.at(1), QByteArray("++00\\Scores\\Data"));

    const auto monitor = connectTo(StripFleet::ownAddressFor(strip), strip);
    QVERIFY(monitor);
    monitor->write(kRequest);
    QByteArray stream;
    QVERIFY(QTest::qWaitFor(
        [&] {
            stream += monitor->readAll();
            return frame(stream).messages.size() >= 10;
        },
        kWaitMs));
    const Framed framed = frame(stream);
    QVERIFY(framed.wellFormed);
    const Message info = framed.messages.first();
    QCOMPARE(info.type, 1);
    QCOMPARE(info.strings.at(0), QByteArray("\\\\STRIPPC-913\\Scores\\Data"));

    // Both fencers, or both teams, come from the sample file, with their countries' codes.
    const std::optional<FencerPool> sample =
        FencerPool::readFiles(QStringLiteral(SAMPLE_DIR "/fencers.csv"), QString());
    QVERIFY(sample);
    QSet<QByteArray> names, clubs, codes;
    for (const SimFencer &f : sample->fencers()) {
        names.insert(f.lastName.toUpper().toLatin1());
        clubs.insert(f.clubName.toLatin1());
        codes.insert(f.countryCode.toLatin1());
    }
    for (const int side : {1, 7}) {
        const QByteArray name = info.strings.at(side);
        QVERIFY2(names.contains(name) || clubs.contains(name), name.constData());
        QVERIFY2(codes.contains(info.strings.at(side + 1)), info.strings.at(side + 1).constData());
    }

    tool.terminate();
    QVERIFY(tool.waitForFinished(kWaitMs));
    QCOMPARE(tool.exitCode(), 0);
    const QByteArray out = tool.readAllStandardOutput();
    QVERIFY2(out.contains("bouts with seed 8, 13 fencers"), out.constData());
}

QTEST_GUILESS_MAIN(TestBoutRoom)
#include "tst_boutroom.moc"
