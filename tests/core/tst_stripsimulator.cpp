// The strip simulator against a small monitor side written here: a status
// socket bound like the monitor's and a plain data connection. Strips 900 and
// up keep these ports apart from the monitor's own tests.
#include "support/stripfleet.h"
#include "support/stripsimulator.h"

#include <QNetworkDatagram>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Upper bound for each wait; the waits return as soon as their condition holds.
constexpr int kWaitMs = 10000;
const QHostAddress kLocal(QHostAddress::LocalHost);
// A second loopback address stands for another strip PC on the same machine.
const QHostAddress kSecondPc(u"127.0.0.2"_s);

// The monitor's status socket for one strip.
std::unique_ptr<QUdpSocket> bindStatus(int strip)
{
    auto socket = std::make_unique<QUdpSocket>();
    // DontShareAddress makes the bind fail if something already holds the status port, so a test
    // never shares it; callers check for nullptr.
    if (!socket->bind(kLocal, simStatusPort(strip), QAbstractSocket::DontShareAddress))
        return nullptr;
    return socket;
}

// Datagrams that arrive within the time; stops early once count have come.
QList<QNetworkDatagram> takeDatagrams(QUdpSocket &socket, int count, int timeoutMs = kWaitMs)
{
    QList<QNetworkDatagram> datagrams;
    (void)QTest::qWaitFor(
        [&] {
            // Each poll drains all pending datagrams, so the result can hold more than count. On
            // timeout it holds whatever came, and callers check the size.
            while (socket.hasPendingDatagrams())
                datagrams.append(socket.receiveDatagram());
            return datagrams.size() >= count;
        },
        timeoutMs);
    return datagrams;
}

// A data connection as the monitor makes it; nullptr when it was not accepted.
std::unique_ptr<QTcpSocket> connectData(const QHostAddress &address, int strip)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(address, simDataPort(strip));
    // Gives nullptr once kWaitMs passes without reaching ConnectedState, for example when nothing
    // listens.
    if (!QTest::qWaitFor([&] { return socket->state() == QAbstractSocket::ConnectedState; }, kWaitMs))
        return nullptr;
    return socket;
}

// Whether the connection attempt is turned away (nothing listens there).
bool connectionRefused(const QHostAddress &address, int strip)
{
    QTcpSocket socket;
    socket.connectToHost(address, simDataPort(strip));
    (void)QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, kWaitMs);
    // True only for an explicit refusal; a timeout or any other error gives false.
    return socket.error() == QAbstractSocket::ConnectionRefusedError;
}

QByteArray readAtLeast(QTcpSocket &socket, qsizetype count)
{
    QByteArray bytes;
    (void)QTest::qWaitFor(
        [&] {
            // Appends whatever has arrived; the result can be longer than count.
            bytes += socket.readAll();
            return bytes.size() >= count;
        },
        kWaitMs);
    return bytes;
}

// The two-byte data request, which the tool logs as (ff 00).
const QByteArray kRequest("\xff\x00", 2);

} // namespace

class TestStripSimulator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void portsFollowTheStripNumber_data();
    void portsFollowTheStripNumber();
    void statusDatagramBytes_data();
    void statusDatagramBytes();
    void onlyLoopbackIsUsed_data();
    void onlyLoopbackIsUsed();
    void connectionRecordsTheRequest();
    void sentDataArrives();
    void eitherSideCloses_data();
    void eitherSideCloses();
    void newConnectionReplacesTheOpenOne();
    void closedDataPortRefuses();
    void secondPcOnItsOwnAddress();
    void fleetListensAnnouncesAndCounts();
    void defaultFleetIsTheMonitorsEighty();
    void stripLists_data();
    void stripLists();
    void toolServesTheMonitor();
    void toolRefusesBadOptions_data();
    void toolRefusesBadOptions();
};

void TestStripSimulator::portsFollowTheStripNumber_data()
{
    QTest::addColumn<int>("strip");
    QTest::addColumn<int>("data");
    QTest::addColumn<int>("status");

    QTest::newRow("1") << 1 << 65535 << 65534;
    QTest::newRow("138") << 138 << 65261 << 65260;
    QTest::newRow("512") << 512 << 64513 << 64512;
    QTest::newRow("1023") << 1023 << 63491 << 63490;
}

void TestStripSimulator::portsFollowTheStripNumber()
{
    QFETCH(int, strip);
    QFETCH(int, data);
    QFETCH(int, status);

    // The same formula as the monitor's numbering: data port 65537 - 2 * strip, status port one
    // below. The free functions and a constructed simulator must agree.
    QCOMPARE(int(simDataPort(strip)), data);
    QCOMPARE(int(simStatusPort(strip)), status);
    const StripSimulator simulator(strip);
    QCOMPARE(int(simulator.dataPort()), data);
    QCOMPARE(int(simulator.statusPort()), status);
}

void TestStripSimulator::statusDatagramBytes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    // An announcement is the strip's own address as text. A data path is '++', two ignored
    // characters ('00' unless given) and the path in Latin-1 (É as byte 0xc9). A call is '!!' and
    // its text, and raw bytes go out unchanged, the zero byte included.
    QTest::newRow("announce") << u"announce"_s << QString() << QByteArray("127.0.0.1");
    QTest::newRow("announce as") << u"announceAs"_s << u"127.0.0.2"_s << QByteArray("127.0.0.2");
    QTest::newRow("data path") << u"dataPath"_s << u"D:\\Scores\\"_s << QByteArray("++00D:\\Scores\\");
    QTest::newRow("data path, other ignored characters")
        << u"dataPathXY"_s << u"D:\\Scores\\"_s << QByteArray("++XYD:\\Scores\\");
    QTest::newRow("data path, Latin-1")
        << u"dataPath"_s << u"C:\\\u00c9quipe\\"_s << QByteArray("++00C:\\\xc9quipe\\");
    QTest::newRow("medical call") << u"call"_s << u"Med to Strip 900"_s << QByteArray("!!Med to Strip 900");
    QTest::newRow("cancel technician") << u"call"_s << u"Cancel Tech"_s << QByteArray("!!Cancel Tech");
    QTest::newRow("raw bytes") << u"raw"_s << QString() << QByteArray("\x00\xff!!\r\n", 6);
}

void TestStripSimulator::statusDatagramBytes()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);

    const int strip = 900;
    const auto monitor = bindStatus(strip);
    QVERIFY(monitor);
    StripSimulator simulator(strip);
    bool sent = false;
    if (kind == u"announce")
        sent = simulator.announce();
    else if (kind == u"announceAs")
        sent = simulator.announceAs(text);
    else if (kind == u"dataPath")
        sent = simulator.sendDataPath(text);
    else if (kind == u"dataPathXY")
        sent = simulator.sendDataPath(text, u"XY");
    else if (kind == u"call")
        sent = simulator.sendCall(text);
    else if (kind == u"raw")
        sent = simulator.sendStatus(expected);
    // Each send gives false on failure, with the reason in errorString.
    QVERIFY2(sent, qPrintable(simulator.errorString()));

    const QList<QNetworkDatagram> datagrams = takeDatagrams(*monitor, 1);
    QCOMPARE(datagrams.size(), 1);
    QCOMPARE(datagrams.first().data(), expected);
    // The sender must be the simulator's own address, by default 127.0.0.1.
    QCOMPARE(datagrams.first().senderAddress(), kLocal);
    // Nothing more than the one datagram.
    QVERIFY(takeDatagrams(*monitor, 1, 100).isEmpty());
}

void TestStripSimulator::onlyLoopbackIsUsed_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("monitor");

    // Only IPv4 loopback is accepted. A monitor or own address elsewhere, IPv6 loopback, or the
    // any-address as own address makes every send fail.
    QTest::newRow("monitor elsewhere") << u"127.0.0.1"_s << u"192.0.2.10"_s;
    QTest::newRow("monitor on IPv6 loopback") << u"127.0.0.1"_s << u"::1"_s;
    QTest::newRow("own address elsewhere") << u"192.0.2.11"_s << u"127.0.0.1"_s;
    QTest::newRow("own address any") << u"0.0.0.0"_s << u"127.0.0.1"_s;
}

void TestStripSimulator::onlyLoopbackIsUsed()
{
    QFETCH(QString, own);
    QFETCH(QString, monitor);

    StripSimulator simulator(901, QHostAddress(own), QHostAddress(monitor));
    QVERIFY(!simulator.announce());
    QVERIFY(!simulator.sendCall(u"Tech to Strip 901"_s));
    QVERIFY(!simulator.errorString().isEmpty());
    // Listening depends on the own address only.
    QCOMPARE(simulator.listen(), isLoopbackIPv4(QHostAddress(own)));
}

void TestStripSimulator::connectionRecordsTheRequest()
{
    StripSimulator simulator(902);
    QSignalSpy connectedSpy(&simulator, &StripSimulator::connected);
    QSignalSpy bytesSpy(&simulator, &StripSimulator::bytesReceived);
    QVERIFY2(simulator.listen(), qPrintable(simulator.errorString()));
    QVERIFY(simulator.isListening());
    // Listening alone makes no connection and counts none.
    QVERIFY(!simulator.isConnected());
    QCOMPARE(simulator.connectionCount(), 0);

    const auto monitor = connectData(kLocal, 902);
    QVERIFY(monitor);
    monitor->write(kRequest);
    QVERIFY(simulator.waitForBytes(2, kWaitMs));
    QVERIFY(simulator.isConnected());
    // connected fires once per accepted connection, while bytesReceived may fire once or more for
    // the same two bytes.
    QCOMPARE(connectedSpy.count(), 1);
    QVERIFY(bytesSpy.count() >= 1);
    QCOMPARE(simulator.received(), kRequest);

    // The request again, as when the monitor's user opens the strip's window.
    monitor->write(kRequest);
    QVERIFY(simulator.waitForBytes(4, kWaitMs));
    // received() gathers everything the current connection brought. A repeated request on it
    // neither counts nor signals a new connection.
    QCOMPARE(simulator.received(), kRequest + kRequest);
    QCOMPARE(simulator.connectionCount(), 1);
    QCOMPARE(connectedSpy.count(), 1);
}

void TestStripSimulator::sentDataArrives()
{
    StripSimulator simulator(903);
    // With no monitor connected, sendData fails instead of queuing.
    QVERIFY(!simulator.sendData("nobody"));
    QVERIFY(simulator.listen());
    const auto monitor = connectData(kLocal, 903);
    QVERIFY(monitor);
    QVERIFY(simulator.waitForConnection(kWaitMs));

    // All 256 byte values, so any text conversion or stripping in sendData would show. The 260
    // below is these plus the four bytes of "tail", which must arrive in order.
    QByteArray everyByte;
    for (int value = 0; value < 256; ++value)
        everyByte.append(char(value));
    QVERIFY(simulator.sendData(everyByte));
    QVERIFY(simulator.sendData("tail"));
    QCOMPARE(readAtLeast(*monitor, 260), everyByte + "tail");
}

void TestStripSimulator::eitherSideCloses_data()
{
    QTest::addColumn<bool>("stripCloses");

    QTest::newRow("strip closes") << true;
    QTest::newRow("monitor closes") << false;
}

void TestStripSimulator::eitherSideCloses()
{
    QFETCH(bool, stripCloses);

    StripSimulator simulator(904);
    QSignalSpy disconnectedSpy(&simulator, &StripSimulator::disconnected);
    QVERIFY(simulator.listen());
    const auto monitor = connectData(kLocal, 904);
    QVERIFY(monitor);
    QSignalSpy monitorSpy(monitor.get(), &QTcpSocket::disconnected);
    monitor->write(kRequest);
    QVERIFY(simulator.waitForBytes(2, kWaitMs));

    // Both ways of closing must end in the same state on both sides.
    if (stripCloses)
        simulator.closeConnection();
    else
        monitor->disconnectFromHost();
    QVERIFY(simulator.waitForDisconnection(kWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return monitor->state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
    // Each side reports exactly one disconnection.
    QCOMPARE(monitorSpy.count(), 1);
    QCOMPARE(disconnectedSpy.count(), 1);
    QVERIFY(!simulator.isConnected());
    // A send after the close fails like one before any connection.
    QVERIFY(!simulator.sendData("late"));
    // What the closed connection brought stays readable.
    QCOMPARE(simulator.received(), kRequest);

    // The strip keeps listening: the monitor can come back.
    const auto again = connectData(kLocal, 904);
    QVERIFY(again);
    QVERIFY(simulator.waitForConnection(kWaitMs));
    QCOMPARE(simulator.connectionCount(), 2);
    // A new connection starts with nothing received and raises the count to 2.
    QCOMPARE(simulator.received(), QByteArray());
}

void TestStripSimulator::newConnectionReplacesTheOpenOne()
{
    StripSimulator simulator(905);
    QSignalSpy connectedSpy(&simulator, &StripSimulator::connected);
    QSignalSpy disconnectedSpy(&simulator, &StripSimulator::disconnected);
    QVERIFY(simulator.listen());

    const auto first = connectData(kLocal, 905);
    QVERIFY(first);
    first->write(kRequest);
    QVERIFY(simulator.waitForBytes(2, kWaitMs));

    const auto second = connectData(kLocal, 905);
    QVERIFY(second);
    // connectData returns once the monitor's side is connected, which can be before the simulator
    // takes the connection, so the test waits for its second connected signal.
    QVERIFY(QTest::qWaitFor([&] { return connectedSpy.count() == 2; }, kWaitMs));
    second->write("\xff\x00\x01"_ba);
    QVERIFY(simulator.waitForBytes(3, kWaitMs));

    // The old connection is closed from the strip's side.
    QVERIFY(QTest::qWaitFor([&] { return first->state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
    QCOMPARE(disconnectedSpy.count(), 1);
    QVERIFY(simulator.isConnected());
    // receivedPerConnection keeps one entry per connection, in order, the closed one included.
    QCOMPARE(simulator.receivedPerConnection(), (QList<QByteArray>{kRequest, "\xff\x00\x01"_ba}));
    QVERIFY(simulator.sendData("to the second"));
    // sendData goes only to the newest connection; 13 is the text's length.
    QCOMPARE(readAtLeast(*second, 13), QByteArray("to the second"));
}

void TestStripSimulator::closedDataPortRefuses()
{
    StripSimulator simulator(906);
    QVERIFY(!simulator.isListening());
    // Before listen() nothing accepts on the data port.
    QVERIFY(connectionRefused(kLocal, 906));

    QVERIFY(simulator.listen());
    QVERIFY(simulator.listen()); // already listening
    const auto open = connectData(kLocal, 906);
    QVERIFY(open);
    QVERIFY(simulator.waitForConnection(kWaitMs));

    simulator.stopListening();
    QVERIFY(!simulator.isListening());
    // stopListening closes only the listening side.
    QVERIFY(connectionRefused(kLocal, 906));
    // The connection made before stays up.
    QVERIFY(simulator.isConnected());
    QVERIFY(simulator.sendData("still here"));
    QCOMPARE(readAtLeast(*open, 10), QByteArray("still here"));
}

void TestStripSimulator::secondPcOnItsOwnAddress()
{
    const int strip = 907;
    const auto status = bindStatus(strip);
    QVERIFY(status);
    StripSimulator simulator(strip, kSecondPc);
    // Only the own address was given; the monitor address defaults to loopback 127.0.0.1.
    QCOMPARE(simulator.address(), kSecondPc);
    QCOMPARE(simulator.monitorAddress(), kLocal);
    QVERIFY2(simulator.listen(), qPrintable(simulator.errorString()));

    QVERIFY(simulator.announce());
    const QList<QNetworkDatagram> datagrams = takeDatagrams(*status, 1);
    QCOMPARE(datagrams.size(), 1);
    // The announcement carries the own address and is sent from it.
    QCOMPARE(datagrams.first().data(), QByteArray("127.0.0.2"));
    QCOMPARE(datagrams.first().senderAddress(), kSecondPc);

    QVERIFY(connectionRefused(kLocal, strip));
    const auto monitor = connectData(kSecondPc, strip);
    QVERIFY(monitor);
    monitor->write(kRequest);
    QVERIFY(simulator.waitForBytes(2, kWaitMs));
    QCOMPARE(simulator.received(), kRequest);
}

void TestStripSimulator::fleetListensAnnouncesAndCounts()
{
    const QList<int> strips{908, 909, 910};
    std::vector<std::unique_ptr<QUdpSocket>> status;
    for (const int strip : strips) {
        status.push_back(bindStatus(strip));
        QVERIFY(status.back());
    }
    // The repeated 908 is dropped and the order of first appearance kept, giving the three
    // simulators 908, 909 and 910.
    StripFleet fleet({908, 909, 908, 910});
    QSignalSpy connectedSpy(&fleet, &StripFleet::connected);
    QSignalSpy bytesSpy(&fleet, &StripFleet::bytesReceived);
    QSignalSpy disconnectedSpy(&fleet, &StripFleet::disconnected);
    QCOMPARE(fleet.size(), 3);
    QCOMPARE(fleet.strips(), strips);
    QCOMPARE(fleet.simulator(909)->strip(), 909);
    // A strip outside the fleet gives nullptr.
    QCOMPARE(fleet.simulator(911), nullptr);

    // listenAll and announceAll return how many simulators succeeded.
    QCOMPARE(fleet.listenAll(), 3);
    QCOMPARE(fleet.announceAll(), 3);
    for (const auto &socket : status) {
        const QList<QNetworkDatagram> datagrams = takeDatagrams(*socket, 1);
        QCOMPARE(datagrams.size(), 1);
        QCOMPARE(datagrams.first().data(), QByteArray("127.0.0.1"));
    }

    QCOMPARE(fleet.connectedCount(), 0);
    const auto to908 = connectData(kLocal, 908);
    const auto to910 = connectData(kLocal, 910);
    QVERIFY(to908 && to910);
    // 909 is never connected, so a wait for three fails within its 200 ms.
    QVERIFY(fleet.waitForConnections(2, kWaitMs));
    QCOMPARE(fleet.connectedCount(), 2);
    QVERIFY(!fleet.waitForConnections(3, 200));
    QCOMPARE(connectedSpy.count(), 2);
    // The fleet's signals carry the strip number as their first argument, in the order the
    // connections came.
    QCOMPARE(connectedSpy.at(0).at(0).toInt(), 908);
    QCOMPARE(connectedSpy.at(1).at(0).toInt(), 910);

    to910->write(kRequest);
    QVERIFY(fleet.simulator(910)->waitForBytes(2, kWaitMs));
    QCOMPARE(bytesSpy.first().first().toInt(), 910);

    to908->disconnectFromHost();
    QVERIFY(fleet.simulator(908)->waitForDisconnection(kWaitMs));
    QCOMPARE(disconnectedSpy.count(), 1);
    QCOMPARE(disconnectedSpy.first().first().toInt(), 908);
    QCOMPARE(fleet.connectedCount(), 1);

    // After stopListeningAll, 909, which was never connected, refuses.
    fleet.stopListeningAll();
    QVERIFY(connectionRefused(kLocal, 909));
}

void TestStripSimulator::defaultFleetIsTheMonitorsEighty()
{
    // Eighty distinct strips, including 1 to 64 and the eight named numbers; 513 and 528, which
    // the select list offers, are left out.
    const QList<int> strips = StripFleet::defaultStrips();
    QCOMPARE(strips.size(), 80);
    QCOMPARE(QSet<int>(strips.cbegin(), strips.cend()).size(), 80);
    for (const int named : {512, 514, 515, 516, 517, 518, 527, 529})
        QVERIFY(strips.contains(named));
    for (int numbered = 1; numbered <= 64; ++numbered)
        QVERIFY(strips.contains(numbered));
    QVERIFY(!strips.contains(513));
    QVERIFY(!strips.contains(528));
}

void TestStripSimulator::stripLists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("strips"); // empty: refused

    // These rows show that order is kept, blanks around numbers and dashes are allowed, ranges are
    // inclusive, later repeats are dropped and 1023 is still accepted.
    QTest::newRow("range and numbers") << u"1-4,512,514"_s << QList<int>{1, 2, 3, 4, 512, 514};
    QTest::newRow("spaces") << u" 7 , 3 - 4 "_s << QList<int>{7, 3, 4};
    QTest::newRow("repeats dropped") << u"5,5,4-6"_s << QList<int>{5, 4, 6};
    QTest::newRow("single-number range") << u"1023-1023"_s << QList<int>{1023};
    QTest::newRow("empty") << QString() << QList<int>{};
    // Any bad part refuses the whole list: zero, a number over 1023, a descending or open range,
    // an empty item or a word.
    QTest::newRow("zero") << u"0"_s << QList<int>{};
    QTest::newRow("above 1023") << u"1-1024"_s << QList<int>{};
    QTest::newRow("descending") << u"9-2"_s << QList<int>{};
    QTest::newRow("trailing comma") << u"1,"_s << QList<int>{};
    QTest::newRow("open range") << u"3-"_s << QList<int>{};
    QTest::newRow("word") << u"podium"_s << QList<int>{};
}

void TestStripSimulator::stripLists()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, strips);

    QString error;
    // On refusal the result is empty and error is set.
    const std::optional<QList<int>> parsed = StripFleet::parseStripList(text, &error);
    if (strips.isEmpty()) {
        QVERIFY(!parsed);
        QVERIFY(!error.isEmpty());
    } else {
        QVERIFY2(parsed, qPrintable(error));
        QCOMPARE(*parsed, strips);
    }
}

void TestStripSimulator::toolServesTheMonitor()
{
    const int strip = 909;
    const auto status = bindStatus(strip);
    QVERIFY(status);
    QProcess tool;
    // STRIPSIM_EXE is the tool's path, given as a macro by the build. The options ask for repeated
    // announcements and calls, a data path and a set duration for the run.
    tool.start(QString::fromUtf8(STRIPSIM_EXE),
               {u"--strips"_s, QString::number(strip), u"--announce-every"_s, u"100"_s, u"--data-path"_s,
                u"D:\\Scores\\"_s, u"--calls"_s, u"--call-every"_s, u"100"_s, u"--duration"_s, u"30"_s});
    QVERIFY(tool.waitForStarted(kWaitMs));

    // The announcement, its data path and at least one call; the first call raises one.
    QList<QByteArray> texts;
    QVERIFY(QTest::qWaitFor(
        [&] {
            while (status->hasPendingDatagrams())
                texts.append(status->receiveDatagram().data());
            // Two copies of the announcement show it repeats; any text starting with '!!' is a
            // call.
            return texts.size() >= 2 && texts.count("127.1.3.141") >= 2 &&
                   std::any_of(texts.cbegin(), texts.cend(),
                               [](const QByteArray &t) { return t.startsWith("!!"); });
        },
        kWaitMs));
    // Every strip PC of the tool has an address of its own: 909 = 3 * 256 + 141.
    QCOMPARE(texts.at(0), QByteArray("127.1.3.141"));
    // The data path comes right after the first announcement.
    QCOMPARE(texts.at(1), QByteArray("++00D:\\Scores\\"));
    const auto call =
        std::find_if(texts.cbegin(), texts.cend(), [](const QByteArray &t) { return t.startsWith("!!"); });
    // The call must be one of the two kinds and name the strip.
    QVERIFY(*call == "!!Med to Strip 909" || *call == "!!Tech to Strip 909");

    // The tool listens on the strip's own address, so the monitor connects there and not to
    // 127.0.0.1.
    const auto monitor = connectData(StripFleet::ownAddressFor(strip), strip);
    QVERIFY(monitor);
    monitor->write(kRequest);
    // flush writes the request out at once instead of waiting for the event loop.
    monitor->flush();
    QByteArray out;
    QVERIFY(QTest::qWaitFor(
        [&] {
            out += tool.readAllStandardOutput();
            return out.contains("data request");
        },
        kWaitMs));
    monitor->disconnectFromHost();
    QVERIFY(QTest::qWaitFor(
        [&] {
            out += tool.readAllStandardOutput();
            return out.contains("connection closed");
        },
        kWaitMs));

    tool.terminate(); // SIGTERM ends it cleanly
    QVERIFY(tool.waitForFinished(kWaitMs));
    out += tool.readAllStandardOutput();
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);
    // The tool goes on calling meanwhile; its call lines may come between these.
    QByteArray connection;
    // Lines starting with the call prefix are dropped, so the three connection lines can be found
    // as one block.
    for (const QByteArray &line : out.split('\n')) {
        if (!line.startsWith("strip 909: call "))
            connection += line + '\n';
    }
    const QByteArray expected = "strip 909: monitor connected\n"
                                "strip 909: data request (ff 00)\n"
                                "strip 909: connection closed\n";
    QVERIFY2(connection.contains(expected), out.constData());
    // The last line reports the stop with no strip still connected.
    QVERIFY2(out.endsWith("stopping; 0 strips connected\n"), out.constData());
}

void TestStripSimulator::toolRefusesBadOptions_data()
{
    QTest::addColumn<QStringList>("arguments");

    // Each row holds one bad option: a monitor elsewhere or not an address, an own address
    // elsewhere, strip 0, a negative duration, a missing fencers file, a file of another kind and
    // a bad seed.
    QTest::newRow("monitor elsewhere") << QStringList{u"--monitor"_s, u"192.0.2.10"_s};
    QTest::newRow("monitor not an address") << QStringList{u"--monitor"_s, u"localhost"_s};
    QTest::newRow("own address elsewhere") << QStringList{u"--address"_s, u"10.1.1.1"_s};
    QTest::newRow("strip 0") << QStringList{u"--strips"_s, u"0-3"_s};
    QTest::newRow("negative duration") << QStringList{u"--duration"_s, u"-1"_s};
    QTest::newRow("fencers file missing")
        << QStringList{u"--bouts"_s, u"--fencers"_s, u"/nonexistent/fencers.csv"_s};
    QTest::newRow("fencers file of another kind")
        << QStringList{u"--bouts"_s, u"--fencers"_s, QStringLiteral(SAMPLE_DIR "/clubs.csv")};
    QTest::newRow("seed not a number") << QStringList{u"--bouts"_s, u"--seed"_s, u"-3"_s};
}

void TestStripSimulator::toolRefusesBadOptions()
{
    QFETCH(QStringList, arguments);

    QProcess tool;
    // A valid duration first, so a bad option is what ends the run, not the clock.
    tool.start(QString::fromUtf8(STRIPSIM_EXE), QStringList{u"--duration"_s, u"1"_s} + arguments);
    QVERIFY(tool.waitForFinished(kWaitMs));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    // The tool refuses with a normal exit, code 2, nothing on standard output and a message on
    // standard error starting with 'strip-sim: '.
    QCOMPARE(tool.exitCode(), 2);
    QVERIFY(tool.readAllStandardOutput().isEmpty());
    QVERIFY(tool.readAllStandardError().startsWith("strip-sim: "));
}

QTEST_GUILESS_MAIN(TestStripSimulator)
#include "tst_stripsimulator.moc"
