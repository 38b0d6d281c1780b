#pragma once

#include "core/app/filegroupwrite.h"
#include "databasedelete.h"
#include "databaseentry.h"
#include "storedtext.h"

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

// Lines of a text. By default a line ends at CR or at CR LF and a line feed
// alone stays inside its line; LineFeed ends lines at LF only, Any at CR,
// CR LF or LF. A text ending with a line end has no empty last line.
class DatabaseLineReader final
{
public:
    enum class LineEnds
    {
        CarriageReturn,
        LineFeed,
        Any
    };

    explicit DatabaseLineReader(QStringView text, LineEnds ends = LineEnds::CarriageReturn)
        : m_text(text), m_ends(ends)
    {
    }
    // A database file is read by the CR rule, unless it holds no CR at all:
    // then its lines end at LF, as a Linux editor leaves them.
    static DatabaseLineReader forDatabaseFile(QStringView text);

    LineEnds lineEnds() const { return m_ends; }
    bool atEnd() const { return m_pos >= m_text.size(); }
    QStringView next();

private:
    QStringView m_text;
    LineEnds m_ends;
    qsizetype m_pos = 0;
};

// The text of "fencers.csv" or "clubs.csv": Windows-1252, as the program
// writes them, unless an editor saved them as UTF-8 (with or without its
// byte-order mark; see decodeTextFile): then UTF-8 without the mark.
QString databaseFileText(QByteArrayView bytes);

// The first line of "fencers.csv" or "clubs.csv" is accepted when, with a
// comma appended unless it ends with one, it equals the header and a comma
// exactly (letter case and blanks count).
bool isDatabaseHeader(QStringView firstLine, QStringView header);
// Whether the reader takes a file of these bytes, that is its first line
// is the header.
bool isReadableDatabaseFile(QByteArrayView bytes, QStringView header);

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

// The countries of a "countries.csv", decoded as decodeTextFile decides. A
// country cut short by the end of the file is kept, with the fields it lacks
// empty, when its name was read and is not empty; otherwise (a stray code, or
// the empty field of a last blank line) it is dropped.
std::vector<DatabaseEntry> readCountries(QByteArrayView bytes);

// The files as the writer makes them: the header, then one CR LF line per
// entry in the list's current order. A fencer line holds sub-items 1 to 6
// (the text is not written; the reader rebuilds it), a club line the name
// and the abbreviation. Each field is written as storedFieldText makes it,
// and what that changed is noted in changes.
QByteArray fencersFileBytes(const DatabaseListModel &fencers, StoredTextChanges *changes = nullptr);
QByteArray clubsFileBytes(const DatabaseListModel &clubs, StoredTextChanges *changes = nullptr);

// A database file the reader passed over (its first line is not the
// header, or it could not be read), renamed aside before a save replaced
// it: it holds data the lists never had.
struct KeptDatabaseFile
{
    QString file;   // full path of the database file
    QString backup; // full path it was renamed to

    bool operator==(const KeptDatabaseFile &) const = default;
};

struct DatabaseSaveResult
{
    bool saved = false;
    QString error; // "fencers.csv: why", when not saved
    std::vector<KeptDatabaseFile> kept;
    // Values the files could not hold as the lists do, written changed.
    StoredTextChanges changed;

    explicit operator bool() const { return saved; }
};

struct DatabaseSaveOptions
{
    // The time the backup names of kept files are stamped with.
    DateTimeSource now = &QDateTime::currentDateTime;
    // Sees (and may fail) every step of the write; for tests.
    FileGroupWrite::StepHook steps;
};

// Writes "fencers.csv" and "clubs.csv" into the data folder together: both
// new files are written completely beside the old ones first, then an old
// file the reader would pass over is renamed to a free backup name (the
// delete's stamp), then both new files are renamed over the old ones and the
// folder is synced. A failure before the renames changes neither file. The
// unsaved flag is cleared only when both were written.
DatabaseSaveResult saveDatabaseFiles(Database &database, const QString &dataFolder,
                                     const DatabaseSaveOptions &options = {});

// What the user is told, in one message, about the files a save kept aside.
QString keptDatabaseFilesNotice(const std::vector<KeptDatabaseFile> &kept);
// What the user is told when "Save Updated Database" failed, with the reason.
QString databaseSaveFailedText(const QString &error);
