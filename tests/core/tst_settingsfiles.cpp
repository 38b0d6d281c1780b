/*
 * Tests the readers and writers for the hand-editable settings files: sound names with a volume, a
 * default country with a check value, and strip names. It also tests the helpers that write a file
 * atomically, read only regular files and find a file name regardless of case. Each reader takes
 * raw bytes and is checked against table rows through QFETCH, so truncated text, wrong values and
 * random bytes are tried without touching disk. File helpers run in a fresh QTemporaryDir per row,
 * so no row sees files left by another.
 */
#include "core/app/filelookup.h"
#include "core/app/regularfile.h"
#include "core/app/settingsfiles.h"
#include "support/namedpipe.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Qt Test runs each private slot as a test, and a slot named X_data supplies the rows that slot X
// fetches.
class TestSettingsFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void soundSettingsRoundTrip();
    void readsSoundSettings_data();
    void readsSoundSettings();
    void readsDefaultCountry_data();
    void readsDefaultCountry();
    void writesDefaultCountryAsPlainLines();
    void readsStripNames_data();
    void readsStripNames();
    void atomicWriteReplacesWholeFile();
    void atomicWriteFailureKeepsOldFile();
    void anyContentIsSafe();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void findsFilesIgnoringCase_data();
    void findsFilesIgnoringCase();
};

void TestSettingsFiles::soundSettingsRoundTrip()
{
    SoundTypeFiles files;
    // Every name holds a comma and blanks, so the round trip passes only if the writer quotes each
    // field and the reader keeps quoted commas.
    for (int i = 0; i < kSoundTypeCount; ++i)
        files[i] = u"sound %1, take 2.wav"_s.arg(i);
    const QByteArray bytes = writeSoundSettings(files, u"4"_s);

    // The writer emits one CRLF per sound type plus one for the volume line, so N types give N + 1
    // lines.
    QCOMPARE(bytes.count("\r\n"), kSoundTypeCount + 1);
    QVERIFY(bytes.startsWith("\"sound 0, take 2.wav\"\r\n"));
    // The volume is written quoted like the names, as its own final line.
    QVERIFY(bytes.endsWith("\"4\"\r\n"));

    const SoundSettings read = readSoundSettings(bytes);
    QCOMPARE(read.files, files);
    QCOMPARE(read.volume, 4);
}

void TestSettingsFiles::readsSoundSettings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("namesRead"); // types 0..namesRead-1 become "f<i>.wav"
    QTest::addColumn<int>("volume");

    auto names = [](int count) {
        QByteArray bytes;
        for (int i = 0; i < count; ++i)
            bytes += "\"f" + QByteArray::number(i) + ".wav\"\r\n";
        return bytes;
    };

    // A field that reads as a number is taken as the volume. After five names, the remaining types
    // keep their defaults.
    QTest::newRow("number after five names") << names(5) + "\"3\"\r\n" << 5 << 3;
    // With the number first, no name is read for any type, so the later "f0.wav" line does not
    // fill type 0.
    QTest::newRow("7 as the first field") << QByteArray("\"7\"\r\n\"f0.wav\"\r\n") << 0 << 7;
    QTest::newRow("13 names, volume 10") << names(13) + "\"10\"\r\n" << 13 << 10;
    QTest::newRow("13 names, no volume") << names(13) << 13 << kDefaultVolumeLevel;
    QTest::newRow("13 names, volume not a number") << names(13) + "\"loud\"\r\n" << 13 << kDefaultVolumeLevel;
    // 99999 falls outside the 16-bit range that anyContentIsSafe requires of every volume, and
    // this row expects the default rather than a clamped value.
    QTest::newRow("13 names, volume too large") << names(13) + "\"99999\"\r\n" << 13 << kDefaultVolumeLevel;
    QTest::newRow("truncated after three names") << names(3) << 3 << kDefaultVolumeLevel;
    // The name cut off by the end of the data still counts as read, which is why
    // readsSoundSettings checks types from index 2 on only by prefix.
    QTest::newRow("truncated inside a name") << names(2) + "\"f2.w" << 3 << kDefaultVolumeLevel;
    // Fractional levels are rounded half to even: 6.5 goes down to 6 and 7.5 goes up to 8.
    QTest::newRow("half goes to the even level, 6.5") << names(1) + "\"6.5\"\r\n" << 1 << 6;
    QTest::newRow("half goes to the even level, 7.5") << names(1) + "\"7.5\"\r\n" << 1 << 8;
    // A bare number without quotes is still recognised, and a negative level comes back as is
    // rather than replaced by the default.
    QTest::newRow("negative level kept for the volume rule") << QByteArray("-20\r\n") << 0 << -20;
    QTest::newRow("empty file") << QByteArray() << 0 << kDefaultVolumeLevel;
}

void TestSettingsFiles::readsSoundSettings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, namesRead);
    QFETCH(int, volume);

    const SoundSettings read = readSoundSettings(bytes);
    const SoundTypeFiles defaults = defaultSoundTypeFiles();
    for (int i = 0; i < kSoundTypeCount; ++i) {
        // Types 0 and 1 must match exactly. Later read types need only start with f<i>, so the
        // truncated "f2.w" row passes, and unread types must equal defaultSoundTypeFiles().
        if (i < namesRead && i < 2)
            QCOMPARE(read.files[i], u"f%1.wav"_s.arg(i));
        else if (i < namesRead)
            QVERIFY2(read.files[i].startsWith(u"f%1"_s.arg(i)), qPrintable(read.files[i]));
        else
            QCOMPARE(read.files[i], defaults[i]);
    }
    QCOMPARE(read.volume, volume);
}

void TestSettingsFiles::readsDefaultCountry_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("country"); // "" means: line 1 leaves the design text
    QTest::addColumn<int>("check");       // -1 means: line 2 leaves the design value

    // The first line is taken whole as the country and the second as the check value, which the
    // rows accept only as 0, 1 or 2.
    QTest::newRow("France, ticked") << QByteArray("France\r\n1\r\n") << u"France"_s << 1;
    // Quotes and commas stay in the country, because these lines are read unchanged rather than
    // split into fields.
    QTest::newRow("quotes and comma are kept")
        << QByteArray("\"Korea, Republic of\"\r\n0\r\n") << u"\"Korea, Republic of\""_s << 0;
    QTest::newRow("greyed") << QByteArray("Italy\r\n2\r\n") << u"Italy"_s << 2;
    QTest::newRow("empty first line") << QByteArray("\r\n1\r\n") << u""_s << 1;
    QTest::newRow("only one line") << QByteArray("Spain\r\n") << u"Spain"_s << -1;
    QTest::newRow("no line end at all") << QByteArray("Spain") << u"Spain"_s << -1;
    QTest::newRow("check not a number") << QByteArray("Spain\r\nyes\r\n") << u"Spain"_s << -1;
    QTest::newRow("check out of range") << QByteArray("Spain\r\n7\r\n") << u"Spain"_s << -1;
    QTest::newRow("empty file") << QByteArray() << u""_s << -1;
    // Byte 0xF4 must decode to ô, so 8-bit bytes are not read as UTF-8.
    QTest::newRow("8-bit name") << QByteArray("C\xf4te d'Ivoire\r\n1\r\n") << u"Côte d'Ivoire"_s << 1;
}

void TestSettingsFiles::readsDefaultCountry()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, country);
    QFETCH(int, check);

    const DefaultCountrySettings read = readDefaultCountrySettings(bytes);
    // An unset country compares as empty. The next check tells an unset country from an empty one,
    // and an unset useCheckValue maps to -1.
    QCOMPARE(read.country.value_or(QString()), country);
    QCOMPARE(read.country.has_value(), !country.isEmpty());
    QCOMPARE(read.useCheckValue.value_or(-1), check);
}

void TestSettingsFiles::writesDefaultCountryAsPlainLines()
{
    // The country is written without quotes, so a value's own quotes come back intact through the
    // line-based reader.
    QCOMPARE(writeDefaultCountrySettings(u"France"_s, 1), QByteArray("France\r\n1\r\n"));
    const QByteArray written = writeDefaultCountrySettings(u"\"Korea, Republic of\""_s, 0);
    const DefaultCountrySettings read = readDefaultCountrySettings(written);
    QCOMPARE(read.country, std::optional<QString>(u"\"Korea, Republic of\""_s));
    QCOMPARE(read.useCheckValue, std::optional<int>(0));
}

void TestSettingsFiles::readsStripNames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");

    // Unlike the country lines, strip names are split into fields, so an unquoted comma starts a
    // new name.
    QTest::newRow("unquoted comma gives two names")
        << QByteArray("Finals, Hall B\r\n") << QStringList{u"Finals"_s, u"Hall B"_s};
    QTest::newRow("quoted comma gives one name")
        << QByteArray("\"Finals, Hall B\"\r\n") << QStringList{u"Finals, Hall B"_s};
    QTest::newRow("one name per line")
        << QByteArray("Red\r\nBlue\r\nGreen") << QStringList{u"Red"_s, u"Blue"_s, u"Green"_s};
    QTest::newRow("empty file") << QByteArray() << QStringList();
}

void TestSettingsFiles::readsStripNames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QCOMPARE(readStripNames(bytes), names);
}

void TestSettingsFiles::atomicWriteReplacesWholeFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"defaults.kub"_s);

    // The second write is much shorter than the first, so any leftover tail of the 1000 bytes
    // would show in the comparison.
    QVERIFY(writeFileAtomically(path, QByteArray(1000, 'x')));
    QVERIFY(writeFileAtomically(path, "Italy\r\n0\r\n"));
    QCOMPARE(readWholeFile(path), std::optional<QByteArray>("Italy\r\n0\r\n"));
    // No temporary file is left beside the target.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"defaults.kub"_s});
}

void TestSettingsFiles::atomicWriteFailureKeepsOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    // The parent folder does not exist, so the write must fail and fill the optional error text.
    QVERIFY(!writeFileAtomically(dir.filePath(u"missing/defaults.kub"_s), "x", &error));
    QVERIFY(!error.isEmpty());

    // A target that is a folder cannot be replaced; it stays as it was.
    const QString folder = dir.filePath(u"sounds.kub"_s);
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(!writeFileAtomically(folder, "x"));
    QVERIFY(QFileInfo(folder).isDir());
    // A missing file reads as nullopt, not as empty bytes.
    QCOMPARE(readWholeFile(dir.filePath(u"nothing-here"_s)), std::nullopt);
}

void TestSettingsFiles::anyContentIsSafe()
{
    // Users edit these files by hand; whatever they hold must read without harm.
    QRandomGenerator random(20261217);
    const char alphabet[] = "\",\r\n \t7.-ab\x80\xff";
    // The fixed seed makes every run try the same 2000 inputs. The small alphabet makes quotes,
    // separators and 8-bit bytes frequent, so the readers' edge cases come up often.
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes(random.bounded(0, 80), Qt::Uninitialized);
        for (char &c : bytes)
            c = alphabet[random.bounded(int(sizeof(alphabet) - 1))];
        const SoundSettings sounds = readSoundSettings(bytes);
        QVERIFY(sounds.volume >= -32768 && sounds.volume <= 32767);
        const QStringList names = readStripNames(bytes);
        // Every name but the last needs a separator byte, so names cannot outnumber bytes plus
        // one; for example ",," gives three empty names from two bytes.
        QVERIFY(names.size() <= bytes.size() + 1);
        const DefaultCountrySettings defaults = readDefaultCountrySettings(bytes);
        // A lone CR ends a line, so no country may keep one.
        QVERIFY(!defaults.country || !defaults.country->contains(u'\r'));
    }
}

void TestSettingsFiles::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    // Each row names the kind of path to build, the expected outcome and the reason text
    // readRegularFile reports.
    QTest::addColumn<RegularFileRead::Outcome>("outcome");
    QTest::addColumn<QString>("reason");
    using Outcome = RegularFileRead::Outcome;
    QTest::newRow("file") << u"file"_s << Outcome::Read << QString();
    QTest::newRow("link to a file") << u"link to file"_s << Outcome::Read << QString();
    QTest::newRow("missing") << u"missing"_s << Outcome::Missing << u"it does not exist"_s;
    QTest::newRow("named pipe") << u"pipe"_s << Outcome::NotRegular << u"it is a named pipe, not a file"_s;
    QTest::newRow("link to a named pipe")
        << u"link to pipe"_s << Outcome::NotRegular << u"it is a named pipe, not a file"_s;
    QTest::newRow("folder") << u"folder"_s << Outcome::NotRegular << u"it is a folder, not a file"_s;
    // Endless if read to its end.
    QTest::newRow("link to a device")
        << u"link to /dev/zero"_s << Outcome::NotRegular << u"it is a device, not a file"_s;
    // The file built for this row holds 5 bytes (a quoted "a" plus CRLF), one more than the limit
    // of 4 passed below.
    QTest::newRow("larger than asked") << u"large"_s << Outcome::TooLarge << u"it holds more than 4 bytes"_s;
}

void TestSettingsFiles::onlyRegularFilesAreRead()
{
    QFETCH(QString, kind);
    QFETCH(RegularFileRead::Outcome, outcome);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"sounds.kub"_s);
    const QString target = dir.filePath(u"target"_s);
    // The pipe lives in an optional declared before the reads, so it stays in place until the row
    // ends.
    std::optional<NamedPipe> pipe;
    if (kind == u"file" || kind == u"large") {
        QVERIFY(writeFileAtomically(path, "\"a\"\r\n"));
    } else if (kind == u"link to file") {
        QVERIFY(writeFileAtomically(target, "\"a\"\r\n"));
        // The rows show that links are followed and judged by what they point to.
        QVERIFY(QFile::link(target, path));
    } else if (kind == u"pipe") {
        QVERIFY(pipe.emplace(path).isMade());
    } else if (kind == u"link to pipe") {
        QVERIFY(pipe.emplace(target).isMade());
        QVERIFY(QFile::link(target, path));
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == u"link to /dev/zero") {
        QVERIFY(QFile::link(u"/dev/zero"_s, path));
    }

    // A limit of -1 is passed for every row except "large", which is the only row expecting
    // TooLarge.
    const RegularFileRead read = readRegularFile(path, kind == u"large" ? 4 : -1);
    QCOMPARE(read.outcome, outcome);
    QCOMPARE(read.reason, reason);
    // Any outcome other than Read returns no bytes.
    QCOMPARE(read.bytes, outcome == RegularFileRead::Outcome::Read ? "\"a\"\r\n"_ba : QByteArray());

    // The settings files' reader says why, unless the file is simply not there.
    if (outcome == RegularFileRead::Outcome::NotRegular)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"sounds.kub was not read: "_s + reason));
    // ignoreMessage must be registered before this call, and Qt Test fails the row if the expected
    // warning never arrives.
    const std::optional<QByteArray> bytes = readWholeFile(path);
    // readWholeFile gets no 4-byte limit, so the "large" file is read here even though
    // readRegularFile refused it.
    QCOMPARE(bytes.has_value(), outcome == RegularFileRead::Outcome::Read || kind == u"large");
}

void TestSettingsFiles::findsFilesIgnoringCase_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("expected");

    // Each row lists the names created in the folder, the name asked for and the file name
    // expected back.
    QTest::newRow("exact") << QStringList{u"sounds.kub"_s} << u"sounds.kub"_s << u"sounds.kub"_s;
    QTest::newRow("upper case on disk") << QStringList{u"SOUNDS.KUB"_s} << u"sounds.kub"_s << u"SOUNDS.KUB"_s;
    QTest::newRow("mixed case asked") << QStringList{u"stripnames.kub"_s} << u"StripNames.kub"_s
                                      << u"stripnames.kub"_s;
    QTest::newRow("exact wins over a variant")
        << QStringList{u"SOUNDS.KUB"_s, u"sounds.kub"_s} << u"sounds.kub"_s << u"sounds.kub"_s;
    QTest::newRow("first of several variants")
        << QStringList{u"sounds.KUB"_s, u"SOUNDS.kub"_s, u"Sounds.Kub"_s} << u"sounds.kub"_s << u"SOUNDS.kub"_s;
    // Case is ignored beyond ASCII, so É matches é.
    QTest::newRow("accented name") << QStringList{u"ÉQUIPE.BMP"_s} << u"équipe.bmp"_s << u"ÉQUIPE.BMP"_s;
    // With no match, the asked name is joined to the folder unchanged.
    QTest::newRow("absent: the name as asked") << QStringList{u"other.kub"_s} << u"sounds.kub"_s
                                               << u"sounds.kub"_s;
    // Only whole names match, so a name that merely starts with the asked one is ignored.
    QTest::newRow("longer name is not a match") << QStringList{u"sounds.kub.bak"_s} << u"sounds.kub"_s
                                                << u"sounds.kub"_s;
}

void TestSettingsFiles::findsFilesIgnoringCase()
{
    QFETCH(QStringList, present);
    QFETCH(QString, asked);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &name : present) {
        QFile file(dir.filePath(name));
        // Opening for writing creates an empty file, and the QFile closes it when it leaves scope
        // at the end of each iteration.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Folders are given with and without their closing slash.
    QCOMPARE(pathIgnoringCase(dir.path() + u'/', asked), dir.filePath(expected));
    QCOMPARE(pathIgnoringCase(dir.path(), asked), dir.filePath(expected));
}

QTEST_GUILESS_MAIN(TestSettingsFiles)
#include "tst_settingsfiles.moc"
