#pragma once

#include "support/stripsimulator.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// Many strip PCs at once, one simulator per strip number. The simulators are
// children of the fleet.
class StripFleet final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StripFleet)

public:
    // Numbers repeated in the list get one simulator, at their first place.
    // A null own address gives every strip PC an address of its own
    // (ownAddressFor), as on a venue LAN; the monitor registers one strip per
    // address. Otherwise all share the address given.
    explicit StripFleet(const QList<int> &strips,
                        const QHostAddress &ownAddress = QHostAddress(QHostAddress::LocalHost),
                        const QHostAddress &monitorAddress = QHostAddress(QHostAddress::LocalHost),
                        QObject *parent = nullptr);

    // The 80 strips a monitor watches on a fresh start: 1..64, the named
    // strips 512, 514..518, 527 and 529, and 65..72 for its eight free slots.
    static QList<int> defaultStrips();

    // 127.1.x.y, distinct for every strip number.
    static QHostAddress ownAddressFor(int strip);

    // "1-64,512,514": numbers and ascending ranges, comma-separated, each in
    // 1..1023; repeats are dropped. Nothing for text that does not parse.
    static std::optional<QList<int>> parseStripList(const QString &text, QString *error = nullptr);

    QList<int> strips() const { return m_strips; }
    int size() const { return int(m_simulators.size()); }
    StripSimulator *simulator(int strip) const; // nullptr when the fleet has no such strip
    QList<StripSimulator *> simulators() const { return m_simulators; }

    int listenAll(); // the number of simulators now listening
    void stopListeningAll();
    int announceAll(); // the number of announcements sent
    int connectedCount() const;
    bool waitForConnections(int count, int timeoutMs);

Q_SIGNALS:
    void connected(int strip);
    void bytesReceived(int strip);
    void disconnected(int strip);

private:
    QList<int> m_strips;
    QList<StripSimulator *> m_simulators;
};
