/*
 * Reads and writes the database text files. Fencer and club lines are split at plain commas, while
 * country files go through CountryFieldReader, which honours quotes. isReadableDatabaseFile checks
 * only the header line. saveDatabaseFiles builds both files' bytes first, stages them in one
 * FileGroupWrite, moves aside any existing target whose header does not match, and then commits.
 * When a step after that move fails, it puts the moved files back.
 */
#include "databasefiles.h"

#include "core/app/cp1252.h"
#include "core/app/settingsfiles.h"
#include "database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFencerFieldCount = 6;
constexpr auto kLineEnd = u"\r\n";

// The fields of a line split at commas; the last one ends at its comma or
// the line end, and fields a short line lacks are empty.
template <std::size_t N> std::array<QStringView, N> splitFields(QStringView line)
{
    std::array<QStringView, N> fields{};
    qsizetype pos = 0;
    // The test pos <= line.size() keeps the empty field after a trailing comma: "a,b," with N = 3
    // gives "a", "b" and an empty view.
    for (std::size_t i = 0; i < N && pos <= line.size(); ++i) {
        const qsizetype comma = line.indexOf(u',', pos);
        if (comma < 0) {
            fields[i] = line.sliced(pos);
            break;
        }
        fields[i] = line.sliced(pos, comma - pos);
        pos = comma + 1;
    }
    return fields;
}

} // namespace

DatabaseLineReader DatabaseLineReader::forDatabaseFile(QStringView text)
{
    // The whole text decides: one CR anywhere makes CR the line end for every line, and next skips
    // an LF that follows it. Without a CR, lines end at LF.
    return DatabaseLineReader(text, text.contains(u'\r') ? LineEnds::CarriageReturn : LineEnds::LineFeed);
}

QStringView DatabaseLineReader::next()
{
    const qsizetype start = m_pos;
    qsizetype end = start;
    switch (m_ends) {
    case LineEnds::CarriageReturn:
        end = m_text.indexOf(u'\r', start);
        break;
    case LineEnds::LineFeed:
        end = m_text.indexOf(u'\n', start);
        break;
    case LineEnds::Any:
        while (end < m_text.size() && m_text[end] != u'\r' && m_text[end] != u'\n')
            ++end;
        break;
    }
    // With no line end left, the line runs to the end of the text.
    if (end < 0)
        end = m_text.size();
    m_pos = end + 1;
    // CR LF is one line end wherever a CR ends a line.
    if (end < m_text.size() && m_text[end] == u'\r' && m_pos < m_text.size() && m_text[m_pos] == u'\n')
        ++m_pos;
    return m_text.sliced(start, end - start);
}

QString databaseFileText(QByteArrayView bytes)
{
    return decodeTextFile(bytes);
}

bool isDatabaseHeader(QStringView firstLine, QStringView header)
{
    // One trailing comma is allowed, so a header line followed by "," still matches.
    const QStringView line = firstLine.endsWith(u',') ? firstLine.chopped(1) : firstLine;
    return line == header;
}

bool isReadableDatabaseFile(QByteArrayView bytes, QStringView header)
{
    // Only the first line is decoded, but where it ends depends on the whole
    // file. The headers are ASCII, which reads the same in either encoding,
    // and any other byte is a letter beyond ASCII in both: no need to find
    // out which one the file is in.
    const QByteArrayView text = withoutUtf8Mark(bytes);
    // The same rule as forDatabaseFile: any CR in the file makes CR the line end.
    const qsizetype lineEnd = text.indexOf(text.contains('\r') ? '\r' : '\n');
    return isDatabaseHeader(decodeText(lineEnd < 0 ? text : text.first(lineEnd), TextEncoding::Windows1252),
                            header);
}

QString StringPool::intern(QStringView text)
{
    // Every empty field becomes a null QString and is not stored in the set.
    if (text.isEmpty())
        return {};
    const auto found = m_strings.find(text);
    if (found != m_strings.end())
        return *found;
    // A new text is stored once; later equal fields get copies of the stored QString, which share
    // its data under Qt's implicit sharing.
    return *m_strings.insert(text.toString()).first;
}

DatabaseEntry fencerEntryFromLine(QStringView line, StringPool &pool)
{
    const auto f = splitFields<kFencerFieldCount>(line);
    DatabaseEntry entry;
    // The name is built from the fields as read, and only the whole is trimmed, so a first name "
    // Jane" gives "Doe,  Jane".
    entry.text = fencerNameText(f[0], f[1], f[2]);
    // Decided on the field as read: a field of blanks is not empty and
    // leaves an empty abbreviation.
    const QStringView abrev = f[4].isEmpty() ? f[3] : f[4];
    // The sub-items follow FencerField order. File field 3 is the club name, and field 4 is the
    // abbreviation, which falls back to the club name when it is empty.
    entry.subItems = {pool.intern(trimBlanks(f[0])),  pool.intern(trimBlanks(f[1])),
                      pool.intern(trimBlanks(f[2])),  pool.intern(trimBlanks(f[3])),
                      pool.intern(trimBlanks(abrev)), pool.intern(trimBlanks(f[5]))};
    return entry;
}

DatabaseEntry clubEntryFromLine(QStringView line)
{
    const auto g = splitFields<2>(line);
    // A line without a comma has an empty second field, so "Club A" alone gives the abbreviation
    // "Club A".
    const QStringView abrev = g[1].isEmpty() ? g[0] : g[1];
    return {trimBlanks(g[0]).toString(), {trimBlanks(abrev).toString()}};
}

void CountryFieldReader::skipSeparator()
{
    // Consumes one comma, or one CR together with an LF that follows it; any other byte is left
    // for the next field.
    if (m_pos >= m_text.size())
        return;
    if (m_text[m_pos] == u',') {
        ++m_pos;
    } else if (m_text[m_pos] == u'\r') {
        ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == u'\n')
            ++m_pos;
    }
}

std::optional<QStringView> CountryFieldReader::next()
{
    if (atEnd())
        return std::nullopt;
    auto isSeparator = [this](qsizetype i) {
        return m_text[i] == u',' || m_text[i] == u'\r';
    };

    while (m_pos < m_text.size() && m_text[m_pos] == u' ')
        ++m_pos;

    // A quoted field runs to the next quote, and whatever follows up to the separator is skipped.
    // Without a closing quote, the field takes the rest of the text.
    if (m_pos < m_text.size() && m_text[m_pos] == u'"') {
        const qsizetype start = m_pos + 1;
        qsizetype end = m_text.indexOf(u'"', start);
        if (end < 0)
            end = m_text.size();
        // The position steps past the closing quote only when there is one, so m_pos never passes
        // the end of the text.
        m_pos = end < m_text.size() ? end + 1 : end;
        while (m_pos < m_text.size() && !isSeparator(m_pos))
            ++m_pos;
        skipSeparator();
        return m_text.sliced(start, end - start);
    }

    const qsizetype start = m_pos;
    while (m_pos < m_text.size() && !isSeparator(m_pos))
        ++m_pos;
    // Leading blanks were already skipped, so this trim drops only the trailing ones.
    const QStringView field = trimBlanks(m_text.sliced(start, m_pos - start));
    skipSeparator();
    return field;
}

std::vector<DatabaseEntry> readCountries(QByteArrayView bytes)
{
    const QString text = decodeTextFile(bytes);
    CountryFieldReader reader(text);
    std::vector<DatabaseEntry> countries;
    // Each record in the file is code, name and flag, while the entry stores the name as its text
    // and the code and flag as sub-items.
    while (const auto code = reader.next()) {
        const auto name = reader.next();
        const auto flag = reader.next();
        // Reading stops at a record with no name field, or with no flag and a blank name, so a
        // last line holding only a code or stray blanks adds no country.
        if (!name || (!flag && trimBlanks(*name).isEmpty()))
            break;
        countries.push_back(
            {trimBlanks(*name).toString(),
             {trimBlanks(*code).toString(), flag ? trimBlanks(*flag).toString() : QString()}});
    }
    return countries;
}

QByteArray fencersFileBytes(const DatabaseListModel &fencers, StoredTextChanges *changes)
{
    // Without a caller's record, the changes go to a local one that is dropped on return.
    StoredTextChanges unseen;
    StoredTextChanges &noted = changes ? *changes : unseen;
    QString text;
    // Reserves about 64 characters per line, header included; this is only a size hint.
    text.reserve(64 * (fencers.count() + 1));
    text += kFencersHeader;
    text += kLineEnd;
    for (int row = 0; row < fencers.count(); ++row) {
        const DatabaseEntry &entry = fencers.entry(row);
        // Six fields per line, from LastName to Country. The name text column is not written,
        // because fencerEntryFromLine rebuilds it on reading.
        for (int item = FencerField::LastName; item < FencerField::Count; ++item) {
            if (item != FencerField::LastName)
                text += u',';
            const QString field = entry.field(item);
            // A field that fails isStoredFieldText is written as noted.stored returns it; both
            // files share one noted when the save passes its record.
            text += isStoredFieldText(field) ? field : noted.stored(field);
        }
        text += kLineEnd;
    }
    // The file is written as Windows-1252 bytes, with CR LF after the header and after every line.
    return cp1252::encode(text);
}

QByteArray clubsFileBytes(const DatabaseListModel &clubs, StoredTextChanges *changes)
{
    StoredTextChanges unseen;
    StoredTextChanges &noted = changes ? *changes : unseen;
    QString text;
    text += kClubsHeader;
    text += kLineEnd;
    for (int row = 0; row < clubs.count(); ++row) {
        const DatabaseEntry &entry = clubs.entry(row);
        const QString abrev = entry.field(ClubField::Abrev);
        // A club that came from a one-field line is written with its filled-in abbreviation as the
        // second field.
        text += isStoredFieldText(entry.text) ? entry.text : noted.stored(entry.text);
        text += u',';
        text += isStoredFieldText(abrev) ? abrev : noted.stored(abrev);
        text += kLineEnd;
    }
    return cp1252::encode(text);
}

namespace {

// Before a save replaces a database file that the reader passed over, the
// file is renamed to a free backup name beside it: the lists never held
// its data, so writing them would lose it. A file of no bytes holds
// nothing to keep. False when the file could not be moved aside.
bool keepUnreadFile(const QString &path, QStringView header, const QDateTime &when,
                    std::vector<KeptDatabaseFile> &kept, QString *error)
{
    const QFileInfo info(path);
    // A missing path, something that is not a file, or an empty file needs no backup.
    if (!info.isFile() || info.size() == 0)
        return true;
    const std::optional<QByteArray> bytes = readWholeFile(path);
    // A file that could not be read at all is moved aside too, just like one whose header does not
    // match.
    if (bytes && isReadableDatabaseFile(*bytes, header))
        return true;
    const QString folder = info.absolutePath() + u'/';
    // The backup name uses the same stamp rule as a delete, with a counter when that name is
    // already taken in the folder.
    const QString backup = folder + backupNames(folder, when, {info.fileName()}).constFirst();
    // QFile::rename never replaces a file that took the name meanwhile.
    QFile file(path);
    if (!file.rename(backup)) {
        *error = u"not read and could not be kept as %1: %2"_s.arg(backup, file.errorString());
        return false;
    }
    kept.push_back({path, backup});
    return true;
}

// A save that fails after keeping files puts back those it did not replace,
// so the folder looks as before.
void restoreKeptFiles(std::vector<KeptDatabaseFile> &kept)
{
    // An entry leaves the list only when the original name is free and the backup was renamed
    // back. The others stay in kept, so the result still reports them.
    std::erase_if(kept, [](const KeptDatabaseFile &file) {
        const QFileInfo place(file.file);
        return !place.exists() && !place.isSymLink() && QFile::rename(file.backup, file.file);
    });
}

} // namespace

DatabaseSaveResult saveDatabaseFiles(Database &database, const QString &dataFolder,
                                     const DatabaseSaveOptions &options)
{
    struct File
    {
        QStringView name;
        QStringView header;
        QByteArray bytes;
    };
    StoredTextChanges changed;
    // Both files' bytes are built before the disk is touched, with one change record shared by
    // both.
    const std::array<File, 2> files = {{
        {kFencersFileName, kFencersHeader, fencersFileBytes(database.fencers(), &changed)},
        {kClubsFileName, kClubsHeader, clubsFileBytes(database.clubs(), &changed)},
    }};

    DatabaseSaveResult result;
    result.changed = std::move(changed);
    FileGroupWrite write(options.steps);
    for (const File &file : files) {
        // A staging failure returns before any file has been moved aside.
        if (!write.stage(dataFolder + file.name, file.bytes)) {
            result.error = file.name % u": " % write.errorString();
            return result;
        }
    }

    // Unread files are moved aside only after both stages succeeded, at the target paths that
    // write reports, and all with one clock reading.
    const QStringList targets = write.targets();
    const QDateTime now = options.now();
    for (std::size_t i = 0; i < files.size(); ++i) {
        QString why;
        if (!keepUnreadFile(targets.at(static_cast<qsizetype>(i)), files[i].header, now, result.kept, &why)) {
            result.error = files[i].name % u": " % why;
            // The staged writes are dropped and the moved files put back, so the failed save
            // leaves the folder as it found it where the renames allow.
            write.discard();
            restoreKeptFiles(result.kept);
            return result;
        }
    }

    // When the commit fails, files it did not replace are put back from their backups; kept keeps
    // the backups of those it did replace.
    if (!write.commit()) {
        const QString failed = QFileInfo(write.failedPath()).fileName();
        result.error = failed % u": " % write.errorString();
        restoreKeptFiles(result.kept);
        return result;
    }
    // Only a full commit clears the unsaved flag; every failure path leaves it as it was.
    database.setUnsaved(false);
    result.saved = true;
    return result;
}

QString keptDatabaseFilesNotice(const std::vector<KeptDatabaseFile> &kept)
{
    QStringList paragraphs;
    for (const KeptDatabaseFile &file : kept) {
        // One paragraph per kept file, with both paths in the platform's native separators.
        paragraphs.append(
            u"\"%1\" was not read: its first line is not the header the program expects. "
            u"So that its data is not lost, it was kept as \"%2\" instead of being overwritten."_s.arg(
                QDir::toNativeSeparators(file.file), QDir::toNativeSeparators(file.backup)));
    }
    // The notice is empty when no file was kept.
    return paragraphs.join(u"\n\n"_s);
}

QString databaseSaveFailedText(const QString &error)
{
    return u"The database could not be saved:\n%1\n\nThe changes are still in the lists; "
           u"\"Save Updated Database\" tries again."_s.arg(error);
}
