#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// A fencer as a strip PC shows one: names, club and the three-letter code of
// the country.
struct SimFencer
{
    QString lastName;
    QString firstName;
    QString clubName;
    QString clubAbbrev;
    QString countryCode;
};

// The fencers the simulated strips draw their bouts from: read from a
// fencers file of the database, or made up.
//
// Text from the files is kept one character per byte (Latin-1), so the
// simulator writes the very bytes of the file back out: a strip PC sends its
// names in the same Windows code page the files use.
class FencerPool final
{
public:
    // Country names (upper case) to their codes, from a countries file:
    // code, name and flag file per country, fields separated by commas or
    // line ends, a field in double quotes may hold commas.
    static QHash<QString, QString> countryCodes(QByteArrayView countriesFile);

    // A fencers file: the header "Last Name,First Name,Middle Name,Club Name,
    // Club Abrev,Country" (also with a comma at its end), then one fencer a
    // line, fields split at commas; lines end in CR LF, CR or LF. A line
    // without a last name is passed over; an empty club abbreviation is the
    // club's name. Country names become codes through the table, else the
    // first three letters of the name, upper case. Nothing when the header
    // differs or fewer than two fencers are left; the error says why.
    static std::optional<FencerPool> fromFencersFile(QByteArrayView fencersFile,
                                                     const QHash<QString, QString> &codesByCountry,
                                                     QString *error = nullptr);

    // The fencers file at the path, its country names coded by the countries
    // file at countriesPath or, without one, by a "countries.csv" beside it
    // when there is one.
    static std::optional<FencerPool> readFiles(const QString &fencersPath, const QString &countriesPath,
                                               QString *error = nullptr);

    // Plausible made-up fencers from a handful of countries, the same for the same seed.
    static FencerPool generated(quint32 seed, int count = 240);

    // The code a strip shows for a country name without a table entry.
    static QString fallbackCode(const QString &country);

    int size() const { return int(m_fencers.size()); }
    const SimFencer &at(int index) const { return m_fencers.at(index); }
    QList<SimFencer> fencers() const { return m_fencers; }

private:
    QList<SimFencer> m_fencers;
};
