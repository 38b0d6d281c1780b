/*
 * Fills the database's fencer, club and country lists from their files in the data folder and
 * reports each step through a DatabaseReadProgress. run() fixes the order: fencers first, because
 * the number of fencer lines read later bounds the club extraction. The club question is asked
 * only after the club file was read with its header. Each reader checks its whole text once for
 * Windows-1252 and, when it does not fit, passes every row through fitted(), so m_fittedRows adds
 * up the fitted rows of all three files.
 */
#include "databasereader.h"

#include "core/app/cp1252.h"
#include "core/app/settingsfiles.h"
#include "database.h"
#include "databasefiles.h"
#include "placeholders.h"

#include <QFileInfo>
#include <QHash>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The file's bytes when it exists as a file and can be read. The reader has
// no failure path of its own: a file it cannot read counts as missing.
std::optional<QByteArray> readDatabaseFile(const QString &path)
{
    // A directory or a missing path both count as no file, so the caller simply leaves that list
    // as it was.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return readWholeFile(path);
}

} // namespace

QString fittedRowsNotice(int rows)
{
    // Zero or a negative count gives an empty notice, which callers can take as nothing to tell.
    if (rows <= 0)
        return {};
    // For rows = 3 this reads "3 rows of the database files hold … They are shown, and will be
    // saved, with …".
    const QString held = rows == 1 ? u"1 row of the database files holds"_s
                                   : u"%1 rows of the database files hold"_s.arg(rows);
    const QString shown =
        rows == 1 ? u"It is shown, and will be saved,"_s : u"They are shown, and will be saved,"_s;
    return held % u" characters that Windows-1252 cannot store. " % shown % u" with " %
           kFittedCharactersRule % u'.';
}

ClubExtractionAnswer clubExtractionAnswer(int messageBoxResult)
{
    // Only 1, the first button or the timed answer, means Skip; 2 and any other value mean
    // Extract.
    return messageBoxResult == 1 ? ClubExtractionAnswer::Skip : ClubExtractionAnswer::Extract;
}

DatabaseReader::DatabaseReader(Database &database, const QString &dataFolder, DatabaseReadProgress &progress)
    : m_database(database), m_dataFolder(dataFolder), m_progress(progress)
{
}

void DatabaseReader::run()
{
    m_progress.showProgressWindow(QString::fromUtf16(kReadingDataFilesMessage));
    readFencers();
    m_database.updateFencerCount();
    m_progress.showMessage(QString::fromUtf16(kReadingClubDataMessage));
    // False when the club file was passed over, the user chose Skip, or the file held no club
    // rows, so the extraction is left out.
    if (readClubsAndAsk())
        extractClubs();
    readCountries();
    m_progress.hideProgressWindow();
}

void DatabaseReader::readFencers()
{
    const std::optional<QByteArray> bytes = readDatabaseFile(m_dataFolder + kFencersFileName);
    if (!bytes)
        return;
    const QString text = databaseFileText(*bytes);
    DatabaseLineReader lines = DatabaseLineReader::forDatabaseFile(text);
    // The header line is used up here; a wrong header leaves the list untouched and m_fencersRead
    // at 0.
    if (!isDatabaseHeader(lines.next(), kFencersHeader))
        return;
    const bool storable = cp1252::holds(text);

    m_progress.setRecordCounterVisible(true);
    m_progress.pumpEvents();
    std::vector<DatabaseEntry> entries;
    const bool crLines = lines.lineEnds() == DatabaseLineReader::LineEnds::CarriageReturn;
    // The number of line-end bytes of the detected kind estimates the line count, so the vector
    // seldom grows while rows are added.
    entries.reserve(static_cast<std::size_t>(bytes->count(crLines ? '\r' : '\n')));
    StringPool pool;
    int count = 0;
    while (!lines.atEnd()) {
        const QStringView line = lines.next();
        entries.push_back(storable ? fencerEntryFromLine(line, pool)
                                   : fencerEntryFromLine(fitted(line), pool));
        m_progress.showRecordCount(++count);
    }
    m_database.fencers().addEntries(std::move(entries));
    m_progress.pumpEvents();
    // extractClubs later scans only this many fencer rows.
    m_fencersRead = count;
}

bool DatabaseReader::readClubsAndAsk()
{
    const std::optional<QByteArray> bytes = readDatabaseFile(m_dataFolder + kClubsFileName);
    if (!bytes)
        return false;
    const QString text = databaseFileText(*bytes);
    DatabaseLineReader lines = DatabaseLineReader::forDatabaseFile(text);
    if (!isDatabaseHeader(lines.next(), kClubsHeader))
        return false;
    const bool storable = cp1252::holds(text);

    std::vector<DatabaseEntry> entries;
    int count = 0;
    while (!lines.atEnd()) {
        const QStringView line = lines.next();
        entries.push_back(storable ? clubEntryFromLine(line) : clubEntryFromLine(fitted(line)));
        m_progress.showRecordCount(++count);
    }
    m_database.clubs().addEntries(std::move(entries));
    m_clubsRead = count;

    m_progress.setRecordCounterVisible(false);
    m_progress.showMessage(QString::fromUtf16(kExtractingClubsMessage));
    // Set before the question is shown and only when the club file was read, so the flag records
    // whether the user was asked at all.
    m_clubQuestionAsked = true;
    const ClubExtractionAnswer answer = m_progress.askClubExtraction();
    // Extract with an empty club file still gives false: with count 0 nothing follows.
    return answer == ClubExtractionAnswer::Extract && count > 0;
}

void DatabaseReader::extractClubs()
{
    m_progress.showProgressBar(m_fencersRead);
    // A single fencer adds no club; the bar stays until the window goes.
    if (m_fencersRead < 2)
        return;
    extractClubsFromFencers(m_database, m_fencersRead, m_progress);
    m_database.updateClubCount();
    m_progress.hideProgressBar();
}

void DatabaseReader::readCountries()
{
    const std::optional<QByteArray> bytes = readDatabaseFile(m_dataFolder + kCountriesFileName);
    if (!bytes)
        return;
    std::vector<DatabaseEntry> countries = ::readCountries(*bytes);
    for (DatabaseEntry &country : countries) {
        bool replaced = false;
        const auto fit = [&replaced](QString &field) {
            bool lost = false;
            field = cp1252::fitted(field, &lost);
            replaced = replaced || lost;
        };
        fit(country.text);
        for (QString &field : country.subItems)
            fit(field);
        m_fittedRows += replaced ? 1 : 0;
    }
    m_database.countries().addEntries(std::move(countries));
}

QString DatabaseReader::fitted(QStringView line)
{
    bool replaced = false;
    // Each line that lost characters adds one, whichever of the lists it belongs to.
    QString text = cp1252::fitted(line, &replaced);
    m_fittedRows += replaced ? 1 : 0;
    return text;
}

void extractClubsFromFencers(Database &database, int fencerCount, DatabaseReadProgress &progress)
{
    // Done on a copy of the club list and handed back in one piece: one
    // remove and one add per fencer on the model would notify the views
    // twice per fencer. A removed club is only marked; added clubs go to the
    // end, so the slots stay in list order and the first club of a text is
    // the front of that text's queue.
    struct Slot
    {
        DatabaseEntry entry;
        bool removed = false;
    };
    struct Queue
    {
        std::vector<std::size_t> slots;
        std::size_t head = 0;
    };

    const DatabaseListModel &fencers = database.fencers();
    DatabaseListModel &clubs = database.clubs();
    std::vector<Slot> slots;
    // Each fencer adds at most one slot, so this reserve covers every push below.
    slots.reserve(static_cast<std::size_t>(clubs.count() + fencerCount));
    QHash<QString, Queue> byText;
    for (int row = 0; row < clubs.count(); ++row) {
        // The key is the case-folded text; the slot index is taken before the push, so it names
        // the entry pushed next.
        byText[clubs.entry(row).text.toCaseFolded()].slots.push_back(slots.size());
        slots.push_back({clubs.entry(row)});
    }

    for (int k = 0; k < fencerCount; ++k) {
        const DatabaseEntry &fencer = fencers.entry(k);
        const QString club = fencer.field(FencerField::ClubName);
        if (!club.isEmpty() && club != kClubPlaceholder) {
            Queue &queue = byText[club.toCaseFolded()];
            // The queue head moves past each club it marks removed. With "Foil" in slot 0, a
            // fencer naming "foil" removes slot 0 and queues the new slot 1; a later "FOIL" then
            // removes slot 1.
            if (queue.head < queue.slots.size())
                slots[queue.slots[queue.head++]].removed = true;
            queue.slots.push_back(slots.size());
            // The key uses the club as the fencer holds it, while the stored text and abbreviation
            // are trimmed of blanks.
            slots.push_back({{trimBlanks(club).toString(),
                              {trimBlanks(fencer.field(FencerField::ClubAbrev)).toString()}}});
        }
        progress.setProgressValue(k + 1);
    }

    std::vector<DatabaseEntry> result;
    result.reserve(slots.size());
    for (Slot &slot : slots) {
        // The clubs that are left keep their slot order: unnamed old clubs first, then each named
        // club at its last mention.
        if (!slot.removed)
            result.push_back(std::move(slot.entry));
    }
    clubs.setEntries(std::move(result));
}
