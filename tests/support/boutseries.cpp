/*
 * Chooses who fences next on one strip. The constructor turns the fencer pool into sides: every
 * fencer for pool and individual events, and for teams one side per distinct club. With fewer than
 * two clubs it falls back to countries, then fencers. next walks m_pairs with m_index and calls
 * startRound once they run out. startRound either draws a pool of five to seven sides in
 * round-robin order, or a random number of random distinct pairs. The chosen pair's names,
 * countries, clubs and bouts to go are written into the bout info.
 */
#include "support/boutseries.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Every pair of a pool once, ordered by rounds so that back-to-back bouts
// mostly have four different fencers.
QList<std::pair<int, int>> roundRobin(int count)
{
    const int seats = count + count % 2; // an odd pool sits one fencer out each round
    QList<int> ring;
    for (int i = 0; i < seats; ++i)
        ring.append(i);
    QList<std::pair<int, int>> pairs;
    for (int round = 0; round + 1 < seats; ++round) {
        for (int i = 0; i < seats / 2; ++i) {
            const int a = ring.at(i);
            const int b = ring.at(seats - 1 - i);
            if (a < count && b < count)
                pairs.append({a, b});
        }
        // Seat 0 stays fixed while the last seat moves to position 1. For count 3 (4 seats), the
        // rounds give (1,2), then (0,2), then (0,1), each dropping its pair with the empty seat 3.
        ring.insert(1, ring.takeLast());
    }
    return pairs;
}

} // namespace

QString BoutSeries::displaySurname(const QString &name)
{
    // The surname alone fits the scoreboard's name field. A capital that
    // would not be one byte on the wire stays small.
    QString text = name;
    // A character is replaced only when its capital fits in one byte. For example, U+00FF
    // capitalises to U+0178, so it stays lowercase.
    for (QChar &c : text) {
        const QChar upper = c.toUpper();
        if (upper.unicode() <= 0xFF)
            c = upper;
    }
    return text;
}

BoutSeries::BoutSeries(std::shared_ptr<const FencerPool> fencers, Kind kind) : m_kind(kind)
{
    const QList<SimFencer> all = fencers->fencers();
    if (kind != Kind::Team) {
        for (const SimFencer &f : all)
            m_sides.append({displaySurname(f.lastName), f.countryCode, f.clubAbbrev});
        return;
    }
    // Teams are the clubs; with fewer than two clubs, the countries, then the fencers.
    const auto addTeams = [this, &all](auto key, auto team) {
        m_sides.clear();
        QSet<QString> seen;
        for (const SimFencer &f : all) {
            if (!seen.contains(key(f))) {
                seen.insert(key(f));
                m_sides.append(team(f));
            }
        }
    };
    addTeams([](const SimFencer &f) { return f.clubName; },
             [](const SimFencer &f) {
                 return Side{f.clubName, f.countryCode, f.clubAbbrev};
             });
    if (m_sides.size() < 2)
        addTeams([](const SimFencer &f) { return f.countryCode; },
                 [](const SimFencer &f) {
                     return Side{u"Team "_s + f.countryCode, f.countryCode, QString()};
                 });
    if (m_sides.size() < 2)
        addTeams([](const SimFencer &f) { return f.lastName; },
                 [](const SimFencer &f) {
                     return Side{displaySurname(f.lastName), f.countryCode, f.clubAbbrev};
                 });
}

void BoutSeries::startRound(QRandomGenerator &random)
{
    m_pairs.clear();
    m_poolMembers.clear();
    m_index = 0;
    const int count = int(m_sides.size());
    if (m_kind == Kind::Pool) {
        QList<int> everybody;
        for (int i = 0; i < count; ++i)
            everybody.append(i);
        // bounded(5, 8) yields 5 to 7, capped at the number of sides. Members are then drawn
        // without replacement.
        const int size = std::min(count, random.bounded(5, 8));
        for (int i = 0; i < size; ++i)
            m_poolMembers.append(everybody.takeAt(random.bounded(int(everybody.size()))));
        m_pairs = roundRobin(size);
        return;
    }
    // Team events run 1 to 3 matches and individual ones 2 to 8 bouts.
    const int bouts = m_kind == Kind::Team ? random.bounded(1, 4) : random.bounded(2, 9);
    for (int i = 0; i < bouts; ++i) {
        const int a = random.bounded(count);
        // b is a at an offset of 1 to count-1, wrapped, so it never equals a. For example, with
        // count 4, a 3 and a draw of 0, b is 0.
        const int b = (a + 1 + random.bounded(count - 1)) % count;
        m_pairs.append({a, b});
    }
}

bool BoutSeries::next(QRandomGenerator &random, StripSimulator::BoutInfo &info)
{
    // A round starts on the first call and after the last pair has been handed out.
    const bool newRound = m_pairs.isEmpty() || m_index + 1 >= m_pairs.size();
    if (newRound)
        startRound(random);
    else
        ++m_index;
    auto [left, right] = m_pairs.at(m_index);
    if (m_kind == Kind::Pool) {
        left = m_poolMembers.at(left);
        right = m_poolMembers.at(right);
    }
    const Side &l = m_sides.at(left);
    const Side &r = m_sides.at(right);
    // Counts the current bout: with 3 pairs and index 0 this is 3, and on the last pair it is 1.
    info.boutsToGo = int(m_pairs.size() - m_index);
    info.leftName = l.name;
    info.leftCountry = l.countryCode;
    info.leftClub = l.club;
    info.rightName = r.name;
    info.rightCountry = r.countryCode;
    info.rightClub = r.club;
    return newRound;
}
