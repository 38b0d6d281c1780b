/*
 * Builds one BoutPlayer per StripSimulator and drives them all from one precise timer. Each stage
 * pairs a simulator with its player and keeps counters for the current connection. A new
 * connection resets those counters, and each received chunk is scanned for FF 00 requests, each
 * answered with the player's whole current state. tick advances every player to the same play
 * time, forwards new bytes only to strips that have been asked at least once, and emits
 * boutStarted whenever a player's started-bout count changes.
 */
#include "support/boutroom.h"

BoutRoom::BoutRoom(const QList<StripSimulator *> &strips, std::shared_ptr<const FencerPool> fencers,
                   quint32 seed, QObject *parent)
    : QObject(parent)
{
    m_stages.reserve(strips.size());
    for (StripSimulator *simulator : strips) {
        Stage stage;
        stage.simulator = simulator;
        stage.player = std::make_unique<BoutPlayer>(simulator->strip(), seed, fencers);
        // Starting from the player's own count means a bout begun while the player was built
        // raises no boutStarted.
        stage.boutsSeen = stage.player->boutsStarted();
        m_stages.push_back(std::move(stage));
    }
    // Connected after the vector is complete: the stages no longer move.
    for (std::size_t i = 0; i < m_stages.size(); ++i) {
        StripSimulator *simulator = m_stages[i].simulator;
        // The lambdas capture the index, not a stage reference. A new connection clears the
        // counters, so streaming waits for a fresh FF 00.
        connect(simulator, &StripSimulator::connected, this, [this, i] {
            m_stages[i].scanned = 0;
            m_stages[i].requests = 0;
        });
        connect(simulator, &StripSimulator::bytesReceived, this, [this, i] { scanRequests(m_stages[i]); });
    }
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &BoutRoom::timerTick);
}

BoutRoom::~BoutRoom() = default;

void BoutRoom::start()
{
    m_clock.start();
    m_lastTick = 0;
    m_pausedMs = 0;
    m_timer.start();
}

void BoutRoom::stop()
{
    m_timer.stop();
}

void BoutRoom::timerTick()
{
    qint64 now = m_clock.elapsed() - m_pausedMs;
    // Example: last tick at 5000 and now 8000 after a stall. 3000 exceeds 1000, so m_pausedMs
    // grows by 2990 and now becomes 5010, one tick past the last.
    if (now - m_lastTick > kMaxCatchUpMs) {
        m_pausedMs += now - m_lastTick - kTickMs;
        now = m_lastTick + kTickMs;
    }
    m_lastTick = now;
    tick(now);
}

void BoutRoom::tick(qint64 ms)
{
    for (Stage &stage : m_stages) {
        const QByteArray bytes = stage.player->advanceTo(ms);
        if (stage.requests > 0 && !bytes.isEmpty())
            stage.simulator->sendData(bytes); // false once the monitor has gone: the bout goes on unseen
        if (stage.player->boutsStarted() != stage.boutsSeen) {
            stage.boutsSeen = stage.player->boutsStarted();
            Q_EMIT boutStarted(stage.simulator->strip());
        }
    }
}

void BoutRoom::scanRequests(Stage &stage)
{
    const QByteArray received = stage.simulator->received();
    // A scan position past the end of the received buffer means the buffer was replaced, so
    // scanning starts again from byte 0.
    if (stage.scanned > received.size())
        stage.scanned = 0;
    // Anything but FF 00 is not for a strip PC to answer; a lone FF waits for its partner.
    while (stage.scanned + 1 < received.size()) {
        if (received.at(stage.scanned) != '\xff' || received.at(stage.scanned + 1) != '\x00') {
            ++stage.scanned;
            continue;
        }
        // Stepping past both bytes keeps the next bytesReceived from answering this same request
        // again.
        stage.scanned += 2;
        ++stage.requests;
        stage.simulator->sendData(stage.player->currentState());
        Q_EMIT dataRequested(stage.simulator->strip());
    }
}

const BoutRoom::Stage *BoutRoom::stageFor(int strip) const
{
    // Linear search by strip number; the first stage with that number wins.
    for (const Stage &stage : m_stages) {
        if (stage.simulator->strip() == strip)
            return &stage;
    }
    return nullptr;
}

BoutPlayer *BoutRoom::player(int strip) const
{
    const Stage *stage = stageFor(strip);
    return stage ? stage->player.get() : nullptr;
}

int BoutRoom::requestCount(int strip) const
{
    const Stage *stage = stageFor(strip);
    return stage ? stage->requests : 0;
}
