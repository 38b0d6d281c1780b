#pragma once

#include "databaseentry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <unordered_set>
#include <vector>

class Database;
class DatabaseListModel;

// The three database files in the data folder. They are Windows-1252 text
// without quoting: a comma inside a field cannot be stored.
inline constexpr auto kFencersFileName = u"fencers.csv";
inline constexpr auto kClubsFileName = u"clubs.csv";
inline constexpr auto kCountriesFileName = u"countries.csv";
inline constexpr auto kFencersHeader = u"Last Name,First Name,Middle Name,Club Name,Club Abrev,Country";
inline constexpr auto kClubsHeader = u"Club Name,Club Abrev";

// Lines of a database file: a line ends at CR or at CR LF; a line feed alone
// stays inside its line. A file ending with a line end has no empty last line.
class DatabaseLineReader final
{
public:
    explicit DatabaseLineReader(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    QStringView next();

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

// The first line of "fencers.csv" or "clubs.csv" is accepted when, with a
// comma appended unless it ends with one, it equals the header and a comma
// exactly (letter case and blanks count).
bool isDatabaseHeader(QStringView firstLine, QStringView header);

// Repeated names (clubs, abbreviations, countries, common first names) share
// one string while many fencers are read, which keeps the lists small.
class StringPool final
{
public:
    QString intern(QStringView text);

private:
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(QStringView text) const { return qHash(text); }
    };
    struct Equal
    {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const { return a == b; }
    };
    std::unordered_set<QString, Hash, Equal> m_strings;
};

// A line of "fencers.csv": six fields split at commas (anything after a
// sixth comma ignored, missing fields empty). The text is "f1, f2 f3" built
// from the fields as read; the sub-items are the fields without their
// blanks, and an empty abbreviation field takes the club name.
DatabaseEntry fencerEntryFromLine(QStringView line, StringPool &pool);
// A line of "clubs.csv": name and abbreviation; an empty abbreviation field
// takes the name.
DatabaseEntry clubEntryFromLine(QStringView line);

// "countries.csv" is a stream of fields, three per country (code, name,
// flag file), however they are spread over lines. A field ends at a comma or
// a line end; a field in double quotes may hold commas and loses its quotes
// (anything between the closing quote and the next separator is dropped);
// an unquoted field loses its outer blanks.
class CountryFieldReader final
{
public:
    explicit CountryFieldReader(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    // The next field, or nothing at the end of the text.
    std::optional<QStringView> next();

private:
    void skipSeparator();

    QStringView m_text;
    qsizetype m_pos = 0;
};

// The countries of a "countries.csv". A country cut short by the end of the
// file is kept, with the fields it lacks empty, when its name was read and
// is not empty; otherwise (a stray code, or the empty field of a last blank
// line) it is dropped.
std::vector<DatabaseEntry> readCountries(QByteArrayView bytes);

// The files as the writer makes them: the header, then one CR LF line per
// entry in the list's current order. A fencer line holds sub-items 1 to 6
// (the text is not written; the reader rebuilds it), a club line the name
// and the abbreviation.
QByteArray fencersFileBytes(const DatabaseListModel &fencers);
QByteArray clubsFileBytes(const DatabaseListModel &clubs);

// Writes "fencers.csv" and "clubs.csv" into the data folder, each through a
// temporary file renamed over the old one, so a failure never leaves a half
// written database. Both files are attempted; the unsaved flag is cleared
// only when both were written. On failure, error names what went wrong.
bool saveDatabaseFiles(Database &database, const QString &dataFolder, QString *error = nullptr);
