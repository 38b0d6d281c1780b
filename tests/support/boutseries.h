#pragma once

#include "support/fencerpool.h"
#include "support/stripsimulator.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <memory>
#include <utility>

// Who fences next on one strip: the bouts of a pool round in round-robin
// order, a slice of a DE table, or a few team matches; after the last one a
// new round, table or team event begins.
class BoutSeries final
{
public:
    enum class Kind
    {
        Pool,
        Individual, // the direct elimination formats
        Team,
    };

    // The fencers must hold at least two.
    BoutSeries(std::shared_ptr<const FencerPool> fencers, Kind kind);

    // Writes the next bout's names, countries, clubs and bouts to go (this
    // bout included) into the bout info; true when a new round begins with it.
    bool next(QRandomGenerator &random, StripSimulator::BoutInfo &info);

    // A fencer as the scoreboard names one: the surname in capitals.
    static QString displaySurname(const QString &name);

private:
    struct Side
    {
        QString name;
        QString countryCode;
        QString club;
    };

    void startRound(QRandomGenerator &random);

    QList<Side> m_sides; // fencers, or teams
    Kind m_kind;
    QList<int> m_poolMembers;
    QList<std::pair<int, int>> m_pairs; // indices into the pool members, else into the sides
    qsizetype m_index = 0;
};
