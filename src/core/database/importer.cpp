#include "importer.h"

#include "core/app/cp1252.h"
#include "core/app/settingsfiles.h"
#include "database.h"
#include "databasefiles.h"

#include <QElapsedTimer>
#include <QFileInfo>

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
    m_readError.clear();
    m_refusedLines.clear();
    m_refusedLineCount = 0;
    m_save = {};

    // Only a regular file is read, and it is opened without waiting: a named
    // pipe would hold the window until something wrote to it. A file gone
    // since it was chosen reads as empty, as before. The window answers
    // while a large file is read.
    const ImportFileText file = readImportFile(importFile, [this] { m_progress.pumpEvents(); });
    if (file.outcome != RegularFileRead::Outcome::Read && file.outcome != RegularFileRead::Outcome::Missing) {
        const QString reason = file.outcome == RegularFileRead::Outcome::TooLarge
                                   ? u"it is larger than %1 MB, more than any export of fencers holds"_s.arg(
                                         kMaxImportFileBytes / (1024 * 1024))
                                   : file.reason;
        m_readError = u"The file \"%1\" was not imported: %2."_s.arg(importFile, reason);
        m_progress.showImportEnded();
        return ImportOutcome::NotRead;
    }
    // Ending the program meanwhile: nothing was changed yet.
    if (m_abort) {
        m_progress.showImportEnded();
        return ImportOutcome::Aborted;
    }
    const QString &text = file.text;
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
    qsizetype charactersSincePump = 0;
    while (!lines.atEnd()) {
        const QStringView line = lines.next();
        ++m_records;
        ImportLineFault fault = ImportLineFault::None;
        ImportRecord record = importRecord(line, fieldCount, columns, m_database.countries(), &fault);
        if (fault != ImportLineFault::None) {
            refuseLine(fault);
        } else {
            if (fitToDatabaseFiles(record))
                ++m_fittedRows;
            storeRecord(record);
        }
        // Events only every hundred records keep a large import fast; an
        // Abort click therefore waits for the next hundred, or for the end
        // of a stretch of long lines that costs as much.
        charactersSincePump += line.size();
        if (m_records % kImportPumpInterval == 0 || charactersSincePump >= kImportPumpCharacters) {
            charactersSincePump = 0;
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

void Importer::refuseLine(ImportLineFault fault)
{
    ++m_refusedLineCount;
    // The header is line 1.
    if (m_refusedLines.size() < kRefusedLinesKept)
        m_refusedLines.push_back({m_records + 1, fault});
}

QString importRefusedLinesNotice(const QString &importFile, const std::vector<RefusedImportLine> &refused,
                                 int count)
{
    if (count <= 0 || refused.empty())
        return {};
    const QString name = QFileInfo(importFile).fileName();
    if (count == 1) {
        return u"Line %1 of \"%2\" was not imported: %3."_s.arg(refused.front().line)
            .arg(name, importLineFaultText(refused.front().fault));
    }
    QString text = u"%1 lines of \"%2\" were not imported:"_s.arg(count).arg(name);
    for (const RefusedImportLine &line : refused)
        text += u"\nline %1: %2"_s.arg(line.line).arg(importLineFaultText(line.fault));
    if (count > int(refused.size()))
        text += u"\nand %1 more."_s.arg(count - int(refused.size()));
    return text;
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
