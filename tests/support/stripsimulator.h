#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

// The ports of strip number s (1..1023). The monitor has its own copy in core;
// the simulator keeps this one so it plays the strip PC without leaning on the
// code it is meant to check.
inline constexpr quint16 simDataPort(int strip)
{
    return quint16(65537 - 2 * strip);
}
inline constexpr quint16 simStatusPort(int strip)
{
    return quint16(65536 - 2 * strip);
}

// The simulator only ever talks over loopback: an address in 127.0.0.0/8.
bool isLoopbackIPv4(const QHostAddress &address);

// One strip PC on loopback. It sends status datagrams to the monitor's status
// port and accepts the monitor's data connection on its own data port.
//
// Status datagrams leave from the simulator's own address, so a simulator on
// 127.0.0.2 looks to the monitor like a second PC. Text is sent as Latin-1,
// one byte per character; sendStatus() sends any bytes as they are.
//
// Received bytes are kept per connection: received() is what the current
// connection (or, once it closed, the last one) has brought so far;
// receivedPerConnection() holds one entry per accepted connection, oldest first.
//
// The wait functions spin the event loop until the condition holds or the time
// is up, so a monitor running in the same thread keeps working meanwhile.
class StripSimulator final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StripSimulator)

public:
    explicit StripSimulator(int strip, const QHostAddress &ownAddress = QHostAddress(QHostAddress::LocalHost),
                            const QHostAddress &monitorAddress = QHostAddress(QHostAddress::LocalHost),
                            QObject *parent = nullptr);
    ~StripSimulator() override;

    int strip() const { return m_strip; }
    QHostAddress address() const { return m_address; }
    QHostAddress monitorAddress() const { return m_monitorAddress; }
    quint16 dataPort() const { return simDataPort(m_strip); }
    quint16 statusPort() const { return simStatusPort(m_strip); }
    // Why the last listen() or send failed.
    QString errorString() const { return m_error; }

    // Data port. A simulator that does not listen is a strip whose data port is closed.
    bool listen();
    void stopListening(); // an open connection stays open
    bool isListening() const;

    // Status datagrams to the monitor's status port; false when nothing was sent.
    bool announce(); // the own address as text
    bool announceAs(const QString &text);
    bool sendDataPath(const QString &path, QStringView ignored = u"00"); // "++" + ignored + path
    bool sendCall(const QString &text);                                  // "!!" + text
    bool sendStatus(const QByteArray &datagram);

    // Data connection. A new connection from the monitor replaces the open one.
    bool isConnected() const;
    int connectionCount() const { return int(m_received.size()); }
    QByteArray received() const;
    QList<QByteArray> receivedPerConnection() const { return m_received; }
    bool waitForConnection(int timeoutMs);             // true at once when already connected
    bool waitForDisconnection(int timeoutMs);          // true at once when not connected
    bool waitForBytes(qsizetype count, int timeoutMs); // count bytes in total on the current connection
    bool sendData(const QByteArray &bytes);
    void closeConnection(); // an orderly close: the monitor sees the end of the stream

    // A datagram, such as a double-strip broadcast, to a UDP port on the
    // monitor's address, from the simulator's own.
    bool sendBroadcast(const QByteArray &datagram, quint16 port);

    // The messages of the data stream as a strip PC writes them. Text goes
    // out as Latin-1, one byte per character; bytes a message does not use are 0.
    static constexpr int kNoSound = 255; // a sound code that plays nothing

    struct BoutInfo
    {
        int format = 1; // 1 no bout, 2 pool, 3..5 direct elimination, 6 and 7 team
        int boutsToGo = 0;
        QString dataPath{}; // \\HOST\share\folder
        QString leftName{};
        QString leftCountry{};
        QString leftClub{};
        QString rightName{};
        QString rightCountry{};
        QString rightClub{};
    };
    struct Scoreboard
    {
        bool clockWhite = false;
        bool soundOn = true;
        bool leftPriority = false;
        bool rightPriority = false;
        int leftCard = 0; // 0 none, 1 yellow, 2 red
        int rightCard = 0;
        int periodMode = 1; // 0..3
        int teamRound = 0;  // 0..15
        bool sidesSwapped = false;
        int leftScore = 0;
        int rightScore = 0;
        int leftMatches = 0;
        int rightMatches = 0;
        int weapon = 0; // 0 foil, 1 epee, 2 saber
        int soundCode = kNoSound;
    };
    struct TouchLights
    {
        bool leftValid = false;
        bool leftOffTarget = false;
        bool rightOffTarget = false;
        bool rightValid = false;
        bool leftBlocking = false;
        bool rightBlocking = false;
        bool leftSbc = false;
        bool rightSbc = false;
        int soundCode = kNoSound;
    };
    struct Clock
    {
        int minutes = 3;
        int seconds = 0;
        int fraction = 0;
        int period = 1;
        bool scoringDisarmed = false;
        int soundCode = kNoSound;
        int nonCombat = 0; // 0..2
    };

    // A length (little-endian 32 bits) and the characters; the raw form
    // writes any length in front of any bytes.
    static QByteArray socketString(const QString &text);
    static QByteArray rawSocketString(qint32 length, const QByteArray &characters);
    static QByteArray boutInfoMessage(const BoutInfo &info);           // type 1
    static QByteArray scoreboardMessage(const Scoreboard &scoreboard); // type 2
    static QByteArray touchLightMessage(const TouchLights &lights);    // type 3
    static QByteArray clockMessage(const Clock &clock);                // type 4
    static QByteArray listPathMessage(const QString &path);            // type 6
    static QByteArray restBreakMessage(const QString &time);           // type 7, five characters: "03:00"
    // "%%", a character, the strip's name, a character, "DSAvail" or "DSNotAvail".
    static QByteArray doubleStripBroadcast(const QString &name, bool available);

Q_SIGNALS:
    void connected();
    void bytesReceived();
    void disconnected();

private:
    void acceptPending();
    void readSocket();
    void dropSocket();
    bool ensureStatusSocket();

    int m_strip;
    QHostAddress m_address;
    QHostAddress m_monitorAddress;
    QString m_error;
    QTcpServer *m_server = nullptr;
    QTcpSocket *m_socket = nullptr;
    QUdpSocket *m_status = nullptr;
    QList<QByteArray> m_received;
};
