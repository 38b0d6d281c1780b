/*
 * Reads the database's fencers and countries files as raw bytes into a FencerPool, or makes up a
 * pool from a seed. readFiles loads both files, and countryCodes turns the countries file into a
 * table from name to code. fromFencersFile checks the header and builds one SimFencer a line,
 * coding each country through that table or fallbackCode. Text goes through fromLatin1, so each
 * byte stays one character. generated builds three clubs per country code from random syllables,
 * then draws each fencer from the same seeded generator, so a seed always gives the same pool.
 */
#include "support/fencerpool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Lines ending in CR LF, CR or LF; the line ends are dropped.
QList<QByteArrayView> splitLines(QByteArrayView bytes)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(bytes.sliced(start, i - start));
        // A CR directly followed by LF is one line end, so CR LF adds no empty line. A lone CR or
        // LF each end a line, so CR CR yields an empty line.
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Text after the last line end is a final line. A trailing line end adds no empty line, and
    // empty input gives no lines.
    if (start < bytes.size())
        lines.append(bytes.sliced(start));
    return lines;
}

// The fields of one countries-file line: a quoted field keeps its commas,
// an unquoted one loses its surrounding blanks.
QStringList delimitedFields(QByteArrayView line)
{
    QStringList fields;
    qsizetype i = 0;
    // The loop runs while i <= size, so a line ending in a comma still yields a last empty field.
    // For a,b, the fields are a, b and an empty one, and an empty line gives one empty field.
    while (i <= line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        QString field;
        if (i < line.size() && line[i] == '"') {
            // A quoted field runs to the next quote, or to the line's end if no quote closes it.
            // Anything between the closing quote and the next comma is dropped.
            const qsizetype close = line.indexOf('"', i + 1);
            const qsizetype end = close < 0 ? line.size() : close;
            field = QString::fromLatin1(line.sliced(i + 1, end - i - 1));
            i = close < 0 ? line.size() : close + 1;
            const qsizetype comma = line.indexOf(',', i);
            i = comma < 0 ? line.size() : comma;
        } else {
            const qsizetype comma = line.indexOf(',', i);
            const qsizetype end = comma < 0 ? line.size() : comma;
            field = QString::fromLatin1(line.sliced(i, end - i)).trimmed();
            i = end;
        }
        fields.append(field);
        ++i; // past the comma, or past the end of the line
    }
    return fields;
}

const QByteArray kFencersHeader = "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country,"_ba;

constexpr std::array kFirstNames{
    u"Anna",  u"Bence",  u"Carlo",  u"Chloe",   u"Daria",  u"Elena", u"Emil",   u"Enzo",  u"Greta",
    u"Hana",  u"Ilya",   u"Ines",   u"Jakub",   u"Jonas",  u"Kenji", u"Laura",  u"Lucas", u"Marta",
    u"Mateo", u"Mila",   u"Nadia",  u"Noah",    u"Olga",   u"Oscar", u"Paula",  u"Pavel", u"Rosa",
    u"Sami",  u"Sofia",  u"Tamas",  u"Theo",    u"Vera",   u"Yuki",  u"Zofia",  u"Aiko",  u"Bruno",
    u"Clara", u"Dmitri", u"Farida", u"Gabriel", u"Helena", u"Ivo",   u"Julien", u"Leah",  u"Minh"};
constexpr std::array kSyllables{u"ba", u"ro", u"ki",  u"ten", u"mar", u"lo",  u"ves", u"an",  u"dor",
                                u"ri", u"sa", u"gel", u"no",  u"val", u"tes", u"min", u"ka",  u"ler",
                                u"zu", u"fa", u"ber", u"ko",  u"len", u"di",  u"mo",  u"tra", u"sel"};
constexpr std::array kCountryCodes{u"FRA", u"ITA", u"HUN", u"GER", u"USA", u"KOR", u"JPN", u"POL",
                                   u"ESP", u"GBR", u"CAN", u"CHN", u"UKR", u"EGY", u"ROU", u"SUI"};
constexpr std::array kClubKinds{u"Fencing Club", u"Sword Club", u"Fencing Academy", u"Blade Society"};

QString syllableName(QRandomGenerator &random)
{
    QString name;
    const int syllables = random.bounded(2, 4);
    for (int i = 0; i < syllables; ++i)
        name += QString::fromUtf16(kSyllables[random.bounded(int(kSyllables.size()))]);
    name[0] = name[0].toUpper();
    return name;
}

} // namespace

QHash<QString, QString> FencerPool::countryCodes(QByteArrayView countriesFile)
{
    QStringList fields;
    // Blank lines are skipped because each would add one empty field and shift every later triple.
    // The fields of all lines are then joined, since a country's three fields may be split over
    // lines.
    for (const QByteArrayView line : splitLines(countriesFile)) {
        if (!line.trimmed().isEmpty())
            fields += delimitedFields(line);
    }
    QHash<QString, QString> codes;
    // Fields are taken in threes, code then name, so FRA,France,fr.png maps FRANCE to FRA. A last
    // group without its name is dropped. An entry with an empty code or name is skipped but still
    // uses up its three fields, and a repeated name takes the later code.
    for (qsizetype i = 0; i + 1 < fields.size(); i += 3) {
        if (!fields.at(i).isEmpty() && !fields.at(i + 1).isEmpty())
            codes.insert(fields.at(i + 1).toUpper(), fields.at(i).toUpper());
    }
    return codes;
}

QString FencerPool::fallbackCode(const QString &country)
{
    QString code;
    // Non-letters are skipped, so New Zealand gives NEW and U.S.A. gives USA. A name with fewer
    // than three letters gives a shorter code, empty for an empty name.
    for (const QChar c : country) {
        if (c.isLetter())
            code += c.toUpper();
        if (code.size() == 3)
            break;
    }
    return code;
}

std::optional<FencerPool> FencerPool::fromFencersFile(QByteArrayView fencersFile,
                                                      const QHash<QString, QString> &codesByCountry,
                                                      QString *error)
{
    const auto fail = [error](const QString &message) -> std::optional<FencerPool> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    const QList<QByteArrayView> lines = splitLines(fencersFile);
    if (lines.isEmpty())
        return fail(u"the file is empty"_s);
    // A trailing comma is added when missing, so both header forms compare equal to
    // kFencersHeader. The compare is otherwise exact, case and blanks included.
    QByteArray header = lines.first().toByteArray();
    if (!header.endsWith(','))
        header += ',';
    if (header != kFencersHeader)
        return fail(u"the first line is not the fencers header \"%1\""_s.arg(
            QString::fromLatin1(kFencersHeader.chopped(1))));

    FencerPool pool;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Fencer lines are split at every comma with no quote handling, unlike the countries file.
        // Short lines are padded to six fields, so their club or country reads empty.
        QStringList fields = QString::fromLatin1(lines.at(i)).split(u',');
        while (fields.size() < 6)
            fields.append(QString());
        for (QString &field : fields)
            field = field.trimmed();
        if (fields.at(0).isEmpty())
            continue;
        const QString &country = fields.at(5);
        // The middle name, field 2, is not kept.
        SimFencer fencer{fields.at(0), fields.at(1), fields.at(3),
                         fields.at(4).isEmpty() ? fields.at(3) : fields.at(4), QString()};
        // The table is keyed by upper-case name, so the lookup upper-cases the country too.
        fencer.countryCode = codesByCountry.value(country.toUpper(), fallbackCode(country));
        pool.m_fencers.append(fencer);
    }
    // Only the fencers kept count here, not the lines skipped for lacking a last name.
    if (pool.size() < 2)
        return fail(u"a bout needs two fencers; the file has %1"_s.arg(pool.size()));
    return pool;
}

std::optional<FencerPool> FencerPool::readFiles(const QString &fencersPath, const QString &countriesPath,
                                                QString *error)
{
    const auto read = [error](const QString &path) -> std::optional<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = u"cannot read %1: %2"_s.arg(path, file.errorString());
            return std::nullopt;
        }
        return file.readAll();
    };
    const std::optional<QByteArray> fencers = read(fencersPath);
    if (!fencers)
        return std::nullopt;
    // An empty countriesPath means looking beside the fencers file. If no file is there, the table
    // stays empty and every country takes fallbackCode.
    QString countries = countriesPath;
    if (countries.isEmpty()) {
        const QFileInfo beside(QFileInfo(fencersPath).dir(), u"countries.csv"_s);
        if (beside.isFile())
            countries = beside.filePath();
    }
    QHash<QString, QString> codes;
    if (!countries.isEmpty()) {
        const std::optional<QByteArray> bytes = read(countries);
        // A countries file that was named or found but cannot be read fails the whole read, with
        // its path in the error.
        if (!bytes)
            return std::nullopt;
        codes = countryCodes(*bytes);
    }
    QString why;
    std::optional<FencerPool> pool = fromFencersFile(*fencers, codes, &why);
    // The parse error is prefixed with the fencers path; a failed file read has already set its
    // own message.
    if (!pool && error)
        *error = fencersPath + u": "_s + why;
    return pool;
}

FencerPool FencerPool::generated(quint32 seed, int count)
{
    QRandomGenerator random(seed);
    // A few clubs per country, so pools mix clubs and teams have names.
    struct Club
    {
        QString name;
        QString abbrev;
        QString country;
    };
    QList<Club> clubs;
    QSet<QString> abbrevs;
    for (const char16_t *code : kCountryCodes) {
        // Three clubs for each of the 16 codes gives 48 clubs.
        for (int i = 0; i < 3; ++i) {
            const QString town = syllableName(random);
            const QString kind = QString::fromUtf16(kClubKinds[random.bounded(int(kClubKinds.size()))]);
            // The abbreviation is the town's first three letters in upper case, plus the initial
            // of each word of the kind. Town Marlo with Sword Club gives MARSC.
            QString abbrev = town.left(3).toUpper();
            for (const QString &word : kind.split(u' '))
                abbrev += word.at(0);
            // On a clash, random capital letters are appended until the abbreviation is unused, so
            // every club's abbreviation differs.
            while (abbrevs.contains(abbrev))
                abbrev += QChar(char16_t(u'A' + random.bounded(26)));
            abbrevs.insert(abbrev);
            clubs.append({town + u' ' + kind, abbrev, QString::fromUtf16(code)});
        }
    }
    FencerPool pool;
    for (int i = 0; i < count; ++i) {
        // Each fencer's club is drawn uniformly from all 48. A count of zero or less leaves the
        // pool empty.
        const Club &club = clubs.at(random.bounded(int(clubs.size())));
        pool.m_fencers.append({syllableName(random),
                               QString::fromUtf16(kFirstNames[random.bounded(int(kFirstNames.size()))]),
                               club.name, club.abbrev, club.country});
    }
    return pool;
}
