// Checks the stream load message by message: the strips send what
// fleet::plannedMessage() says, which the measuring process knows as well as
// the strips do, so every message the decoder takes can be compared with
// what the monitor then shows.
#pragma once

#include "benchfleet.h"
#include "core/plainstreamtarget.h"
#include "core/sound/soundtypes.h"
#include "core/strips/repeaterstate.h"
#include "core/strips/streamdecoder.h"
#include "core/strips/stripmonitor.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace fleet {

using Sim = StripSimulator;
using namespace Qt::StringLiterals;

inline const QString &numberText(int value)
{
    static const std::array<QString, 256> texts = [] {
        std::array<QString, 256> made;
        for (int i = 0; i < 256; ++i)
            made[std::size_t(i)] = QString::number(i);
        return made;
    }();
    return texts[std::size_t(value & 0xFF)];
}

inline constexpr int kKindCount = int(MessageKind::ListPath) + 1;
using Redraws = std::array<std::array<int, kKindCount>, kBoutShapes.size()>;

// How often a slot's repeater redraws for one message of each kind, for
// each bout shape, measured on a decoder and repeater of their own: bytes
// the decoder took but threw away redraw nothing, and the ledger need not
// know how each message redraws.
inline Redraws redrawsPerMessage()
{
    Redraws redraws{};
    for (int index = 0; index < int(kBoutShapes.size()); ++index) {
        PlainStreamTarget target;
        int count = 0;
        RepeaterState &repeater = target.addRepeater(1);
        QObject::connect(&repeater, &RepeaterState::changed, &repeater, [&count] { ++count; });
        StreamDecoder decoder(target, nullptr);
        // The first ten seconds have every kind.
        for (int message = 0; message < 10 * kStreamRate; ++message) {
            const PlannedMessage p = fleet::plannedMessage(index, message);
            count = 0;
            decoder.processStripMessages(1, encode(index, p));
            redraws[std::size_t(index)][std::size_t(p.kind)] = count;
        }
    }
    return redraws;
}

// Stands between the monitor and the decoder. After every arrival it counts
// the messages the decoder has taken from the slot's stream: they must end
// exactly where the bytes it has taken end, the slot's repeater must have
// redrawn for each as often as such a message makes it, and the monitor must
// show what the latest of them said. Most arrivals carry one message, so
// nearly every message is checked on its own.
class StreamLedger final
{
public:
    // The flooding slot's bytes (none: 0) are decoded and not checked.
    StreamLedger(const StripMonitor &monitor, StreamDecoder &decoder, int perStrip, int floodSlot = 0)
        : m_monitor(monitor), m_decoder(decoder), m_perStrip(perStrip), m_floodSlot(floodSlot),
          m_redrawsPer(redrawsPerMessage())
    {
        for (int index = 0; index < kRoomSize; ++index) {
            const Sim::BoutInfo info = fleet::boutInfoOf(index);
            m_bouts[std::size_t(index + 1)] = {info.leftName, info.rightName,
                                               info.dataPath.left(info.dataPath.indexOf(u'\\', 2)),
                                               QString::number(info.boutsToGo)};
        }
        QObject::connect(&monitor, &StripMonitor::dataStreamRestarted, &m_context,
                         [this](int slot) { restarted(slot); });
    }

    // Only redraws made while a slot's arrival is decoded count: those are
    // the messages'.
    void open()
    {
        for (int slot = 1; slot <= kRoomSize; ++slot) {
            if (slot == m_floodSlot)
                continue;
            if (RepeaterState *repeater = m_monitor.repeater(slot)) {
                Slot &s = m_slots[std::size_t(slot)];
                QObject::connect(repeater, &RepeaterState::changed, &m_context, [&s] {
                    if (s.depth > 0)
                        ++s.redraws;
                });
            } else {
                fail(slot, u"no repeater"_s);
            }
        }
        m_open = true;
        m_checkNs = 0;
    }

    void arrival(int slot, const QByteArray &bytes)
    {
        Slot &s = m_slots[std::size_t(slot)];
        s.received += bytes.size();
        if (slot == m_floodSlot) {
            m_decoder.processStripMessages(slot, bytes);
            return;
        }
        ++m_arrivals;
        // A bout info lets events run; an arrival for the same slot in there
        // is decoded by the call already running, and checked after it.
        ++s.depth;
        m_decoder.processStripMessages(slot, bytes);
        if (--s.depth == 0) {
            // The checking is the benchmark's, not the monitor's: its time
            // is kept apart, so the monitor's own share can be told.
            QElapsedTimer checking;
            checking.start();
            check(slot, s, false);
            m_checkNs += checking.nsecsElapsed();
        }
    }

    void restarted(int slot)
    {
        if (m_open && slot != m_floodSlot)
            fail(slot, u"the data stream restarted"_s);
        Slot &s = m_slots[std::size_t(slot)];
        s.received = s.decodedEnd = 0;
        s.decoded = s.redraws = s.expectedRedraws = 0;
    }

    // While the strips are still connected.
    void close()
    {
        for (int slot = 1; slot <= kRoomSize; ++slot) {
            if (slot == m_floodSlot)
                continue;
            Slot &s = m_slots[std::size_t(slot)];
            check(slot, s, true);
            if (s.decoded != m_perStrip)
                fail(slot, u"%1 of %2 messages decoded"_s.arg(s.decoded).arg(m_perStrip));
        }
        m_open = false;
    }

    qint64 decoded() const
    {
        qint64 total = 0;
        for (const Slot &s : m_slots)
            total += s.decoded;
        return total;
    }
    qint64 arrivals() const { return m_arrivals; }
    // Time spent checking arrivals since the last call.
    double takeCheckSeconds() { return double(std::exchange(m_checkNs, 0)) / 1e9; }
    qint64 received(int slot) const { return m_slots[std::size_t(slot)].received; }
    qint64 soundsSent() const { return m_sounds; }
    qint64 mismatches() const { return m_mismatches; }
    const QString &firstMismatch() const { return m_firstMismatch; }
    // Slot 0 for what belongs to no slot.
    void fail(int slot, const QString &what)
    {
        if (m_mismatches++ == 0)
            m_firstMismatch = slot > 0 ? u"slot %1: %2"_s.arg(slot).arg(what) : what;
    }

private:
    struct Slot
    {
        qint64 received = 0;   // bytes handed to the decoder
        qint64 decodedEnd = 0; // where the messages counted so far end
        int decoded = 0;
        int depth = 0;
        qint64 redraws = 0;
        qint64 expectedRedraws = 0;
        bool boutInfo = false;
        std::optional<Sim::Scoreboard> scoreboard;
        std::optional<Sim::TouchLights> lights;
        std::optional<Sim::Clock> clock;
        QString listPath;
    };
    // What the bout info of a slot's strip says, made once.
    struct Bout
    {
        QString leftName;
        QString rightName;
        QString hostPrefix;
        QString boutsToGo;
    };

    void check(int slot, Slot &s, bool final)
    {
        const int index = slot - 1;
        const qint64 taken = s.received - m_decoder.pendingBytes(slot);
        while (s.decoded < m_perStrip) {
            const PlannedMessage p = fleet::plannedMessage(index, s.decoded);
            const qsizetype size = encode(index, p).size();
            if (s.decodedEnd + size > taken)
                break;
            s.decodedEnd += size;
            ++s.decoded;
            s.expectedRedraws += m_redrawsPer[std::size_t(index) % kBoutShapes.size()][std::size_t(p.kind)];
            m_sounds += soundCodeOf(p) < kSoundTypeCount ? 1 : 0;
            switch (p.kind) {
            case MessageKind::BoutInfo:
                s.boutInfo = true;
                break;
            case MessageKind::Scoreboard:
                s.scoreboard = p.scoreboard;
                break;
            case MessageKind::TouchLights:
                s.lights = p.lights;
                break;
            case MessageKind::Clock:
                s.clock = p.clock;
                break;
            case MessageKind::ListPath:
                s.listPath = listPathOf(index, p.listNumber);
                break;
            }
        }
        if (s.decodedEnd != taken)
            fail(slot, u"the decoder took %1 bytes, messages end at %2"_s.arg(taken).arg(s.decodedEnd));
        else if (final && taken != s.received)
            fail(slot, u"%1 bytes left undecoded"_s.arg(s.received - taken));
        else if (s.redraws != s.expectedRedraws)
            fail(slot, u"%1 redraws for messages 0..%2, %3 expected"_s.arg(s.redraws)
                           .arg(s.decoded - 1)
                           .arg(s.expectedRedraws));
        else if (const QString wrong = differences(slot, s); !wrong.isEmpty())
            fail(slot, u"after message %1: %2"_s.arg(s.decoded - 1).arg(wrong));
    }

    // What the monitor shows that the messages decoded so far did not say.
    QString differences(int slot, const Slot &s) const
    {
        const RepeaterState *repeater = m_monitor.repeater(slot);
        if (!repeater)
            return u"no repeater"_s;
        const RepeaterValues &v = repeater->values();
        const RepeaterControls &c = repeater->controls();
        const StripTables &t = m_monitor.tables();
        const auto i = std::size_t(slot);
        if (s.boutInfo) {
            const Bout &bout = m_bouts[i];
            if (t.format[i] != fleet::boutShapeOf(slot - 1).format)
                return u"format %1"_s.arg(t.format[i]);
            if (c[RepeaterLabel::LeftName].text != bout.leftName ||
                c[RepeaterLabel::RightName].text != bout.rightName || !c[RepeaterLabel::LeftName].visible)
                return u"names"_s;
            if (t.info[i].hostPrefix != bout.hostPrefix)
                return u"host prefix"_s;
            if (m_monitor.cell(slot).boutsToGo != bout.boutsToGo)
                return u"bouts to go"_s;
        }
        if (const auto &b = s.scoreboard) {
            static constexpr std::array kWeapons = {RepeaterPicture::Foil, RepeaterPicture::Epee,
                                                    RepeaterPicture::Saber};
            if (c[RepeaterLabel::ScoreLeft].text != numberText(b->leftScore) ||
                c[RepeaterLabel::ScoreRight].text != numberText(b->rightScore))
                return u"scores %1-%2"_s.arg(c[RepeaterLabel::ScoreLeft].text,
                                             c[RepeaterLabel::ScoreRight].text);
            if (v.leftCard != b->leftCard || v.rightCard != b->rightCard)
                return u"cards"_s;
            if (v.stripPeriodMode != b->periodMode || t.periodMode[i] != b->periodMode)
                return u"period mode"_s;
            if (c.weapon != kWeapons[std::size_t(b->weapon)])
                return u"weapon"_s;
        }
        if (const auto &l = s.lights) {
            if (v.touchLightFlags[0] != l->leftValid || v.touchLightFlags[3] != l->rightValid)
                return u"touch lights"_s;
        }
        if (const auto &k = s.clock) {
            if (v.clockMinutes != k->minutes || v.clockSeconds != k->seconds ||
                v.clockFraction != k->fraction)
                return u"clock %1:%2.%3"_s.arg(v.clockMinutes).arg(v.clockSeconds).arg(v.clockFraction);
            if (v.stripCurrentPeriod != k->period || t.currentPeriod[i] != k->period)
                return u"period %1"_s.arg(t.currentPeriod[i]);
        }
        if (t.listPath[i] != s.listPath)
            return u"list path"_s;
        return {};
    }

    const StripMonitor &m_monitor;
    StreamDecoder &m_decoder;
    const int m_perStrip;
    const int m_floodSlot;
    const Redraws m_redrawsPer;
    std::array<Slot, kStripTableSize> m_slots{};
    std::array<Bout, kStripTableSize> m_bouts{};
    bool m_open = false;
    qint64 m_arrivals = 0;
    qint64 m_checkNs = 0;
    qint64 m_sounds = 0;
    qint64 m_mismatches = 0;
    QString m_firstMismatch;
    QObject m_context; // the ledger's connections end with it
};

} // namespace fleet
