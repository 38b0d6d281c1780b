#pragma once

#include "support/boutplayer.h"
#include "support/fencerpool.h"
#include "support/stripsimulator.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

// A room of strip PCs fencing: one bout player per simulated strip, all
// driven by one timer. A strip streams its bout on the data connection once
// the monitor has asked with FF 00, and answers every further FF 00 with its
// whole current state. Before the first request, and between connections,
// the bouts go on unseen.
class BoutRoom final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BoutRoom)

public:
    static constexpr int kTickMs = 10;
    // After a longer stall (a stopped process) play resumes where it stood
    // rather than sending the missed seconds in one burst.
    static constexpr int kMaxCatchUpMs = 1000;

    // The simulators must outlive the room.
    BoutRoom(const QList<StripSimulator *> &strips, std::shared_ptr<const FencerPool> fencers, quint32 seed,
             QObject *parent = nullptr);
    ~BoutRoom() override;

    void start(); // the room timer, from play time 0
    void stop();
    // Plays every strip up to ms of play time and sends what is due to the
    // strips that were asked. The timer calls this; tests may call it instead.
    void tick(qint64 ms);

    BoutPlayer *player(int strip) const; // nullptr for a strip not in the room
    int requestCount(int strip) const;   // FF 00 requests on the strip's current connection

Q_SIGNALS:
    void boutStarted(int strip);
    void dataRequested(int strip);

private:
    struct Stage
    {
        StripSimulator *simulator = nullptr;
        std::unique_ptr<BoutPlayer> player;
        qsizetype scanned = 0; // received bytes looked at for requests
        int requests = 0;
        int boutsSeen = 0;
    };

    void scanRequests(Stage &stage);
    void timerTick();
    const Stage *stageFor(int strip) const;

    std::vector<Stage> m_stages;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    qint64 m_pausedMs = 0;
};
