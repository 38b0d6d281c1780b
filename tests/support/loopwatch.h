#pragma once

#include "support/processmemory.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

// The event loop seen from a fast timer: how often it turned (the ticks
// since start()), the longest it went without turning (the worst gap between
// two ticks), and how far this process's resident memory rose above where it
// stood at start().
class LoopWatch final
{
public:
    explicit LoopWatch(int tickMs) : m_tickMs(tickMs)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            m_worstGapMs = std::max(m_worstGapMs, double(m_sinceTick.nsecsElapsed()) / 1e6);
            m_sinceTick.start();
            ++m_turns;
            m_peak = std::max(m_peak, residentBytes());
        });
    }

    void start()
    {
        m_baseline = m_peak = residentBytes();
        m_worstGapMs = 0;
        m_turns = 0;
        m_sinceTick.start();
        m_timer.start(m_tickMs);
    }
    // The stretch since the last tick counts as a gap too: a loop blocked
    // until the end never ticked again.
    void stop()
    {
        if (m_timer.isActive())
            m_worstGapMs = std::max(m_worstGapMs, double(m_sinceTick.nsecsElapsed()) / 1e6);
        m_timer.stop();
    }

    int tickMs() const { return m_tickMs; }
    int turns() const { return m_turns; }
    double worstGapMs() const { return m_worstGapMs; }
    qint64 growthBytes() const { return m_peak - m_baseline; }

private:
    const int m_tickMs;
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    double m_worstGapMs = 0;
    int m_turns = 0;
    qint64 m_baseline = 0;
    qint64 m_peak = 0;
};
