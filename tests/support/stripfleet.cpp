/*
 * Builds and drives a set of StripSimulator objects, one per distinct strip number, and passes on
 * their connection signals tagged with that number. The constructor fills m_strips and
 * m_simulators together, so the same index names the same strip in both lists, and simulator()
 * depends on that. The static helpers build strip lists, either from a fixed default or from text,
 * and give each strip its own loopback address.
 */
#include "support/stripfleet.h"

#include <QSet>
#include <QtCore/qtestsupport_core.h>

using namespace Qt::StringLiterals;

namespace {

// Surrounding whitespace is trimmed, so " 7 " gives 7. Empty text, text that is not a number and
// numbers outside 1..1023 give nothing.
std::optional<int> parseStripNumber(QStringView text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (!ok || number < 1 || number > 1023)
        return std::nullopt;
    return number;
}

} // namespace

StripFleet::StripFleet(const QList<int> &strips, const QHostAddress &ownAddress,
                       const QHostAddress &monitorAddress, QObject *parent)
    : QObject(parent)
{
    // seen drops repeats, so {3, 5, 3} makes two simulators, for 3 and then 5.
    QSet<int> seen;
    for (const int strip : strips) {
        if (seen.contains(strip))
            continue;
        seen.insert(strip);
        m_strips.append(strip);
        auto *simulator = new StripSimulator(strip, ownAddress.isNull() ? ownAddressFor(strip) : ownAddress,
                                             monitorAddress, this);
        m_simulators.append(simulator);
        // Each lambda captures its strip number, so a fleet signal names the strip without any
        // lookup.
        connect(simulator, &StripSimulator::connected, this, [this, strip] { Q_EMIT connected(strip); });
        connect(simulator, &StripSimulator::bytesReceived, this,
                [this, strip] { Q_EMIT bytesReceived(strip); });
        connect(simulator, &StripSimulator::disconnected, this,
                [this, strip] { Q_EMIT disconnected(strip); });
    }
}

QHostAddress StripFleet::ownAddressFor(int strip)
{
    return QHostAddress((127u << 24) | (1u << 16) | quint32(strip & 0xFFFF));
}

QList<int> StripFleet::defaultStrips()
{
    QList<int> strips;
    for (int strip = 1; strip <= 64; ++strip)
        strips.append(strip);
    // The named strips sit between 64 and 65, so the list is not in numeric order; 64 + 8 + 8
    // makes 80 entries.
    strips << 512 << 514 << 515 << 516 << 517 << 518 << 527 << 529;
    for (int strip = 65; strip <= 72; ++strip)
        strips.append(strip);
    return strips;
}

std::optional<QList<int>> StripFleet::parseStripList(const QString &text, QString *error)
{
    const auto fail = [error](const QString &message) -> std::optional<QList<int>> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    QList<int> strips;
    QSet<int> seen;
    const auto add = [&strips, &seen](int strip) {
        if (!seen.contains(strip)) {
            seen.insert(strip);
            strips.append(strip);
        }
    };
    // Empty text splits into one empty part, which fails as not a number.
    const QList<QStringView> parts = QStringView(text).split(u',');
    for (const QStringView part : parts) {
        // A part with a dash is read as a range; "-3" has an empty left side and fails.
        const qsizetype dash = part.indexOf(u'-');
        if (dash < 0) {
            const std::optional<int> strip = parseStripNumber(part);
            if (!strip)
                return fail(u"not a strip number in 1..1023: \"%1\""_s.arg(part.trimmed()));
            add(*strip);
            continue;
        }
        const std::optional<int> first = parseStripNumber(part.left(dash));
        const std::optional<int> last = parseStripNumber(part.mid(dash + 1));
        // A descending range such as "5-3" fails rather than being swapped.
        if (!first || !last || *first > *last)
            return fail(u"not a range of strip numbers in 1..1023: \"%1\""_s.arg(part.trimmed()));
        // Range members also go through add, so "3-5,4,1" yields 3, 4, 5, 1.
        for (int strip = *first; strip <= *last; ++strip)
            add(strip);
    }
    return strips;
}

StripSimulator *StripFleet::simulator(int strip) const
{
    const qsizetype index = m_strips.indexOf(strip);
    // The index found in m_strips picks the simulator, because both lists were filled in step.
    return index < 0 ? nullptr : m_simulators.at(index);
}

int StripFleet::listenAll()
{
    int listening = 0;
    for (StripSimulator *simulator : m_simulators) {
        if (simulator->listen())
            ++listening;
    }
    return listening;
}

void StripFleet::stopListeningAll()
{
    for (StripSimulator *simulator : m_simulators)
        simulator->stopListening();
}

int StripFleet::announceAll()
{
    int sent = 0;
    for (StripSimulator *simulator : m_simulators) {
        if (simulator->announce())
            ++sent;
    }
    return sent;
}

int StripFleet::connectedCount() const
{
    int count = 0;
    for (const StripSimulator *simulator : m_simulators) {
        if (simulator->isConnected())
            ++count;
    }
    return count;
}

bool StripFleet::waitForConnections(int count, int timeoutMs)
{
    // qWaitFor keeps processing events, so a monitor in this thread can connect while the fleet
    // waits. It returns false if fewer than count simulators are connected when timeoutMs runs
    // out.
    return QTest::qWaitFor([this, count] { return connectedCount() >= count; }, timeoutMs);
}
