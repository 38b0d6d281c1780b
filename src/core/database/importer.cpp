#include "importer.h"

#include "core/app/cp1252.h"
#include "core/app/settingsfiles.h"
#include "database.h"
#include "databasefiles.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>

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
    m_fencers.clear();
    m_fencerOfName.clear();
    m_readError.clear();
    m_report = {};
    m_report.file = QFileInfo(importFile).fileName();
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
        ImportLineFault fault = ImportLineFault::None;
        const ImportRecord record = importRecord(line, fieldCount, columns, m_database.countries(), &fault);
        if (fault != ImportLineFault::None) {
            // The header is line 1, as in storeRecord.
            m_report.refused.add(m_records + 2, importLineFaultText(fault));
        } else {
            storeRecord(record, line);
        }
        ++m_records;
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

void ImportReport::Rows::add(int line, const QString &detail)
{
    ++count;
    if (named.size() < kImportRowsNamed)
        named.append({line, detail});
}

namespace {

QString quoted(QStringView text)
{
    return u'"' + text.toString() + u'"';
}

// A line as the user is shown it: its start, when it is long.
QString excerpt(QStringView line)
{
    constexpr qsizetype kShown = 60;
    return line.size() > kShown ? line.first(kShown).toString() + u"..."_s : line.toString();
}

// Whether the line holds anything but separators: an empty line is no row
// the user would miss.
bool holdsValues(QStringView line)
{
    return std::any_of(line.begin(), line.end(), [](QChar c) { return c != u' ' && c != u',' && c != u'"'; });
}

QString nameText(const ImportRecord &record)
{
    // Built as given: without a middle name the text ends in a blank.
    return record.last + u", "_s + record.first + u' ' + record.middle;
}

} // namespace

void Importer::storeRecord(const ImportRecord &read, QStringView line)
{
    DatabaseListModel &clubs = m_database.clubs();
    const int lineNumber = m_records + 2;

    ImportRecord record = read;
    StoredTextChanges changes;
    for (QString *value :
         {&record.last, &record.first, &record.middle, &record.club, &record.clubAbrev, &record.country})
        *value = changes.stored(*value);
    if (!changes.isEmpty()) {
        QStringList values;
        for (const StoredTextChanges::Change &change : changes.changes())
            values.append(quoted(change.from) + u" as "_s + quoted(change.to));
        m_report.changed.add(lineNumber, values.join(u", "_s));
    }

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
    if (!addsFencer) {
        if (holdsValues(line))
            m_report.withoutFencer.add(lineNumber, excerpt(line));
        return;
    }
    // A later row of the same name replaces the fencer of an earlier one;
    // the names are compared as read, before anything was changed.
    PendingFencer fencer;
    fencer.line = lineNumber;
    fencer.readText = nameText(read);
    fencer.entry = {nameText(record),
                    {record.last, record.first, record.middle, record.club, fencerAbrev, record.country}};
    fencer.nameChanged = fencer.readText != fencer.entry.text;
    const QString key = fencer.readText.toCaseFolded();
    if (const auto earlier = m_fencerOfName.constFind(key); earlier != m_fencerOfName.cend())
        m_fencers[*earlier].replaced = true;
    m_fencerOfName.insert(key, m_fencers.size());
    m_fencers.push_back(std::move(fencer));
}

void Importer::addFencers()
{
    DatabaseListModel &fencers = m_database.fencers();
    // First the entries of the list that rows replace: those whose text is
    // the row's name as read. Nothing is added yet, so a find sees only
    // the entries the list held before.
    for (const PendingFencer &fencer : m_fencers) {
        if (fencer.replaced || fencer.nameChanged)
            continue;
        if (const int row = fencers.find(fencer.entry.text, FindIn::Text, FindMatch::Whole); row >= 0)
            fencers.removeEntry(row);
    }

    // Names that read the same once changed belong to different people:
    // each is kept, and the user is told.
    QHash<QString, QList<const PendingFencer *>> byText;
    for (const PendingFencer &fencer : m_fencers) {
        if (!fencer.replaced)
            byText[fencer.entry.text.toCaseFolded()].append(&fencer);
    }
    std::vector<DatabaseEntry> added;
    added.reserve(m_fencers.size());
    for (PendingFencer &fencer : m_fencers) {
        if (fencer.replaced)
            continue;
        const QList<const PendingFencer *> &same = byText[fencer.entry.text.toCaseFolded()];
        const bool inList =
            fencer.nameChanged && fencers.find(fencer.entry.text, FindIn::Text, FindMatch::Whole) >= 0;
        const bool changedAmongSame =
            std::any_of(same.begin(), same.end(), [](const PendingFencer *f) { return f->nameChanged; });
        if (inList || (same.size() > 1 && changedAmongSame)) {
            QString detail = quoted(trimBlanks(fencer.readText));
            if (fencer.nameChanged)
                detail += u" as "_s + quoted(trimBlanks(fencer.entry.text));
            if (inList)
                detail += u", a name the list already held"_s;
            m_report.alike.add(fencer.line, detail);
        }
        added.push_back(std::move(fencer.entry));
    }
    fencers.addEntries(std::move(added));
    m_fencers.clear();
    m_fencerOfName.clear();
}

namespace {

// One paragraph of the notice: what the rows share, then the rows named,
// one a line.
void addParagraph(QStringList &paragraphs, const ImportReport::Rows &rows, const QString &heading)
{
    QString text = heading;
    for (const ImportReport::Row &row : rows.named)
        text += u"\nline %1: %2"_s.arg(row.line).arg(row.detail);
    if (rows.count > rows.named.size())
        text += u"\n... and %1 more."_s.arg(rows.count - rows.named.size());
    paragraphs.append(text);
}

// As above, with one and many taking the count as %1.
void addParagraph(QStringList &paragraphs, const ImportReport::Rows &rows, const QString &one,
                  const QString &many)
{
    if (rows.count > 0)
        addParagraph(paragraphs, rows, rows.count == 1 ? one : many.arg(rows.count));
}

} // namespace

QString importNotice(const ImportReport &report)
{
    QStringList paragraphs;
    const QString rule = QString::fromUtf16(kStoredCharactersRule) + u':';
    addParagraph(paragraphs, report.changed,
                 u"1 imported row held values the database files cannot store as they were. It was imported "
                 u"with "_s +
                     rule,
                 u"%1 imported rows held values the database files cannot store as they were. They were "
                 u"imported with "_s +
                     rule);
    // A line not read is named in a sentence of its own when it is the only one.
    if (report.refused.count == 1 && report.refused.named.size() == 1) {
        const ImportReport::Row &line = report.refused.named.front();
        paragraphs.append(
            u"Line %1 of \"%2\" was not imported: %3."_s.arg(line.line).arg(report.file, line.detail));
    } else if (report.refused.count > 1) {
        addParagraph(paragraphs, report.refused,
                     u"%1 lines of \"%2\" were not imported:"_s.arg(QString::number(report.refused.count),
                                                                    report.file));
    }
    const QString noName = u"its last or first name is missing or does not begin with a letter:"_s;
    addParagraph(paragraphs, report.withoutFencer, u"1 row added no fencer: "_s + noName,
                 u"%1 rows added no fencer: "_s + noName);
    addParagraph(paragraphs, report.alike,
                 u"1 imported fencer has a name that reads the same as another fencer's once changed; "
                 u"they are different people, and all were kept:"_s,
                 u"%1 imported fencers have names that read the same as another fencer's once changed; "
                 u"they are different people, and all were kept:"_s);
    return paragraphs.join(u"\n\n"_s);
}

void Importer::finish()
{
    addFencers();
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
    m_fencers.clear();
    m_fencerOfName.clear();
    m_progress.setAbortVisible(false);
    m_database.fencers().clear();
    m_database.clubs().clear();
    // The reader adds all three files; the country list would double.
    m_database.countries().clear();
    DatabaseReader(m_database, m_dataFolder, m_progress).run();
    m_progress.showImportEnded();
}
