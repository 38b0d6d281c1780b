/*
 * Copies a competitor's eight list-file strings to and from an array in list-file order (last,
 * first and middle name, short name, country code, flag file, club name, club abbreviation), and
 * maps tournament types 1 to 8 to the captions of the type button.
 */
#include "competitor.h"

CompetitorValues listFileValues(const Competitor &c)
{
    return {c.lastName,    c.firstName, c.middleName, c.shortName,
            c.countryCode, c.flagFile,  c.clubName,   c.clubAbrev};
}

void setListFileValues(Competitor &c, const CompetitorValues &values)
{
    c.lastName = values[0];
    c.firstName = values[1];
    c.middleName = values[2];
    c.shortName = values[3];
    c.countryCode = values[4];
    c.flagFile = values[5];
    c.clubName = values[6];
    c.clubAbrev = values[7];
}

QStringView tournamentTypeCaption(int type)
{
    switch (type) {
    case 1:
        return u"Unspecified";
    case 2:
        return u"Pool";
    case 3:
        return u"DE 3";
    case 4:
        return u"DE 2";
    case 5:
        return u"DE: Best 2 of 3";
    case 6:
        return u"Team: Relay";
    case 7:
        return u"Team: Best 5 of 9";
    case 8:
        return u"Team: All of 9";
    // Any other number gives an empty view, which setTournamentType takes as "keep the current
    // caption".
    default:
        return {};
    }
}
