#include "importer.h"

#include "core/app/cp1252.h"
#include "core/app/settingsfiles.h"
#include "database.h"
#include "databasefiles.h"

#include <QElapsedTimer>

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
    m_report = {};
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
        const QStringView line = lines.next();
        storeRecord(importRecord(line, fieldCount, columns, m_database.countries()), line);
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

// One paragraph of the notice: what the rows share (one and many take the
// count as %1), then the rows named, one a line.
void addParagraph(QStringList &paragraphs, const ImportReport::Rows &rows, const QString &one,
                  const QString &many)
{
    if (rows.count == 0)
        return;
    QString text = rows.count == 1 ? one : many.arg(rows.count);
    for (const ImportReport::Row &row : rows.named)
        text += u"\nline %1: %2"_s.arg(row.line).arg(row.detail);
    if (rows.count > rows.named.size())
        text += u"\n... and %1 more."_s.arg(rows.count - rows.named.size());
    paragraphs.append(text);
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
