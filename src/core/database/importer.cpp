#include "importer.h"

#include "core/app/cp1252.h"
#include "core/app/settingsfiles.h"
#include "database.h"
#include "databasefiles.h"

#include <QElapsedTimer>

using namespace Qt::StringLiterals;

Importer::Importer(Database &database, const QString &dataFolder, const QString &templateFolder,
                   ImportProgress &progress)
    : m_database(database), m_dataFolder(dataFolder), m_templateFolder(templateFolder), m_progress(progress)
{
}

ImportOutcome Importer::run(const QString &importFile)
{
    m_abort = false;
    m_records = 0;
    m_fittedRows = 0;
    m_save = {};

    std::optional<QByteArray> bytes = readWholeFile(importFile);
    if (bytes) {
        if (std::optional<QByteArray> repaired = repairedLineEnds(*bytes)) {
            // A file that cannot be written back is still read as repaired.
            writeFileAtomically(importFile, *repaired);
            bytes = std::move(repaired);
        }
    }
    // Exports of other programs come in UTF-8 as often as in Windows-1252.
    const QString text = bytes ? decodeTextFile(*bytes) : QString();
    DatabaseLineReader lines(text);
    // A file without a header line (missing or empty) is no known format.
    std::optional<ImportTemplate> found;
    QString header;
    if (!lines.atEnd()) {
        header = noQuotes(lines.next());
        found = findImportTemplate(m_templateFolder, header);
    }
    if (!found) {
        m_progress.showUnknownFormat();
        m_progress.showImportEnded();
        return ImportOutcome::UnknownFormat;
    }

    m_progress.showImportStarted();
    const int fieldCount = static_cast<int>(header.count(u',')) + 1;
    m_progress.setAbortVisible(true);
    m_progress.setRecordCounterVisible(true);

    if (!importRecords(lines, fieldCount, found->columns)) {
        abort();
        return ImportOutcome::Aborted;
    }
    finish();
    return ImportOutcome::Finished;
}

bool Importer::importRecords(DatabaseLineReader &lines, int fieldCount, const ImportColumnMap &columns)
{
    // The lists' views are told of the records a few times a second, not
    // at every record: each telling costs them a layout of every row.
    DatabaseListModel::ViewHold holdFencers(m_database.fencers());
    DatabaseListModel::ViewHold holdClubs(m_database.clubs());
    QElapsedTimer sinceShown;
    sinceShown.start();
    while (!lines.atEnd()) {
        ImportRecord record = importRecord(lines.next(), fieldCount, columns, m_database.countries());
        if (fitToDatabaseFiles(record))
            ++m_fittedRows;
        storeRecord(record);
        ++m_records;
        // Events only every hundred records keep a large import fast; an
        // Abort click therefore waits for the next hundred.
        if (m_records % kImportPumpInterval == 0) {
            if (sinceShown.hasExpired(kImportViewUpdateMs)) {
                m_database.fencers().showChanges();
                m_database.clubs().showChanges();
                sinceShown.restart();
            }
            m_progress.pumpEvents();
        }
        m_progress.showRecordCount(m_records);
        if (m_abort)
            return false;
    }
    return true;
}

QString importFittedRowsNotice(int rows)
{
    if (rows <= 0)
        return {};
    const QString held = rows == 1 ? u"1 imported row held"_s : u"%1 imported rows held"_s.arg(rows);
    const QString kept = rows == 1 ? u"It was imported"_s : u"They were imported"_s;
    return held % u" characters that Windows-1252 cannot store. " % kept % u" with " % kFittedCharactersRule %
           u'.';
}

void Importer::storeRecord(const ImportRecord &record)
{
    DatabaseListModel &fencers = m_database.fencers();
    DatabaseListModel &clubs = m_database.clubs();

    const bool addsFencer = !record.last.isEmpty() && !record.first.isEmpty();
    QString fencerAbrev = record.clubAbrev;
    if (!record.club.isEmpty()) {
        const int clubRow = clubs.find(record.club, FindIn::Text, FindMatch::Whole);
        if (!record.clubAbrev.isEmpty()) {
            if (clubRow >= 0)
                clubs.removeEntry(clubRow);
            clubs.add({record.club, {record.clubAbrev}});
        } else if (clubRow >= 0) {
            // A club given without abbreviation takes the one the list knows.
            fencerAbrev = clubs.field(clubRow, ClubField::Abrev);
        }
    }
    if (!addsFencer)
        return;
    // Built as given: without a middle name the text ends in a blank.
    const QString text = record.last + u", "_s + record.first + u' ' + record.middle;
    const int fencerRow = fencers.find(text, FindIn::Text, FindMatch::Whole);
    if (fencerRow >= 0)
        fencers.removeEntry(fencerRow);
    fencers.add({text, {record.last, record.first, record.middle, record.club, fencerAbrev, record.country}});
}

void Importer::finish()
{
    m_database.updateFencerCount();
    m_database.updateClubCount();
    m_progress.setAbortVisible(false);
    m_progress.setRecordCounterVisible(false);
    m_database.setUnsaved(true);
    m_save = saveDatabaseFiles(m_database, m_dataFolder);
    m_progress.showImportEnded();
}

void Importer::abort()
{
    m_progress.setAbortVisible(false);
    m_database.fencers().clear();
    m_database.clubs().clear();
    // The reader adds all three files; the country list would double.
    m_database.countries().clear();
    DatabaseReader(m_database, m_dataFolder, m_progress).run();
    m_progress.showImportEnded();
}
