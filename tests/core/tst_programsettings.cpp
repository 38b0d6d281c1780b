/*
 * Checks where the program's settings file is kept and the one-time move of an older settings file
 * into the program's own folder. initTestCase fixes the config root and both file paths and calls
 * setProgramNames before any test runs. init clears both settings folders before every test, so no
 * case sees another's files. oldFileMovesOnce is data-driven: each row lays out the old file, the
 * new file, a blocking file and a neighbour file, calls moveSettingsFromOldPlace twice, and checks
 * the returned flags and what is left on disk.
 */
#include "core/app/programsettings.h"

#include "support/filebytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using testfiles::fileBytes;

namespace {

// Makes the parent folder before writing because init has just removed both settings folders; the
// && skips the write when mkpath fails, and the result is false if either step fails.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    return QDir().mkpath(QFileInfo(path).path()) && testfiles::writeBytes(path, bytes);
}

} // namespace

// Where the settings live, and the one move of a file from where builds
// without names left it. The test's home is its own (see CMakeLists.txt).
class TestProgramSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void settingsAreFiledUnderTheProgramsName();
    void oldFileMovesOnce_data();
    void oldFileMovesOnce();

private:
    // Generic config root; every path the tests create or remove is built from it.
    QString m_config;
    QString m_oldFile;
    QString m_newFile;
};

void TestProgramSettings::initTestCase()
{
    m_config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // init removes folders recursively under m_config, so a failure here stops the whole run
    // before anything outside the test's home could be touched.
    QVERIFY(m_config.startsWith(qEnvironmentVariable("HOME")));
    m_oldFile = m_config + u"/Unknown Organization/stripmonitor.conf"_s;
    m_newFile = m_config + u"/stripmonitor/stripmonitor.conf"_s;
    // Done once, ahead of every test, because the tests build QSettings with the default
    // constructor and expect it to resolve to m_newFile.
    setProgramNames();
}

void TestProgramSettings::init()
{
    // removeRecursively clears a real folder; QFile::remove clears the plain file the blocking row
    // writes in the folder's place. Only one of the two applies at a time.
    for (const QString &folder : {u"/Unknown Organization"_s, u"/stripmonitor"_s}) {
        QDir(m_config + folder).removeRecursively();
        QFile::remove(m_config + folder);
    }
}

void TestProgramSettings::settingsAreFiledUnderTheProgramsName()
{
    QSettings settings;
    QCOMPARE(settings.fileName(), m_newFile);
    settings.setValue(u"graphicsLocations/ftpUser"_s, u"venue"_s);
    // Writes the value out so that status reflects the write and the bytes can be read back from
    // disk.
    settings.sync();
    QCOMPARE(settings.status(), QSettings::NoError);
    QVERIFY(fileBytes(m_newFile).contains("ftpUser=venue"));
    // Filing settings under the program's name must not create the old organisation folder as a
    // side effect.
    QVERIFY(!QDir(m_config + u"/Unknown Organization"_s).exists());
}

void TestProgramSettings::oldFileMovesOnce_data()
{
    QTest::addColumn<QByteArray>("oldBytes"); // "" for no file
    QTest::addColumn<QByteArray>("newBytes");
    QTest::addColumn<bool>("blockNewFolder"); // a file where the new folder would go
    QTest::addColumn<bool>("otherOldFile");   // another program's file beside the old one
    QTest::addColumn<bool>("moved");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("user"); // what the settings say afterwards, "" for nothing

    // The two contents differ only in ftpUser, so the value read back at the end shows which file
    // won.
    const QByteArray oldBytes = "[graphicsLocations]\nftpUser=from-before\n";
    const QByteArray newBytes = "[graphicsLocations]\nftpUser=now\n";
    QTest::newRow("old file only: moved")
        << oldBytes << QByteArray() << false << false << true << false << u"from-before"_s;
    QTest::newRow("beside another file: that one stays")
        << oldBytes << QByteArray() << false << true << true << false << u"from-before"_s;
    QTest::newRow("new file already there: neither touched")
        << oldBytes << newBytes << false << false << false << false << u"now"_s;
    QTest::newRow("new file only") << QByteArray() << newBytes << false << false << false << false
                                   << u"now"_s;
    QTest::newRow("neither: nothing made")
        << QByteArray() << QByteArray() << false << false << false << false << QString();
    // A plain file at the new folder's path makes the folder impossible to create: an error is
    // expected and the old file must stay. The user column is unused here because the final
    // QSettings check is skipped for this row.
    QTest::newRow("new folder cannot be made: the old file stays")
        << oldBytes << QByteArray() << true << false << false << true << QString();
}

void TestProgramSettings::oldFileMovesOnce()
{
    QFETCH(QByteArray, oldBytes);
    QFETCH(QByteArray, newBytes);
    QFETCH(bool, blockNewFolder);
    QFETCH(bool, otherOldFile);
    QFETCH(bool, moved);
    QFETCH(bool, failed);
    QFETCH(QString, user);
    if (!oldBytes.isEmpty())
        QVERIFY(writeBytes(m_oldFile, oldBytes));
    if (!newBytes.isEmpty())
        QVERIFY(writeBytes(m_newFile, newBytes));
    if (blockNewFolder)
        QVERIFY(writeBytes(m_config + u"/stripmonitor"_s, "in the way"));
    // Sits in the same old folder, so a successful move must not remove that folder while this
    // file remains.
    const QString otherFile = m_config + u"/Unknown Organization/other.conf"_s;
    if (otherOldFile)
        QVERIFY(writeBytes(otherFile, "[a]\nb=c\n"));

    const SettingsMove move = moveSettingsFromOldPlace();
    QCOMPARE(move.moved, moved);
    // A failure is reported through non-empty error text, not through the moved flag.
    QCOMPARE(!move.error.isEmpty(), failed);
    if (moved) {
        QCOMPARE(fileBytes(m_newFile), oldBytes);
        QVERIFY(!QFile::exists(m_oldFile));
        // After a move the old folder is gone unless another file still lives in it.
        QCOMPARE(QDir(m_config + u"/Unknown Organization"_s).exists(), otherOldFile);
    } else {
        // Without a move the old file is untouched, and without a new file or a blocker the move
        // must not create an empty new folder.
        QCOMPARE(QFile::exists(m_oldFile), !oldBytes.isEmpty());
        if (!oldBytes.isEmpty())
            QCOMPARE(fileBytes(m_oldFile), oldBytes);
        if (!newBytes.isEmpty())
            QCOMPARE(fileBytes(m_newFile), newBytes);
        else if (!blockNewFolder)
            QVERIFY(!QDir(m_config + u"/stripmonitor"_s).exists());
    }
    if (otherOldFile)
        QVERIFY(QFile::exists(otherFile));
    // Skipped for the blocked row, where a plain file occupies the new folder's path.
    if (!blockNewFolder)
        QCOMPARE(QSettings().value(u"graphicsLocations/ftpUser"_s).toString(), user);

    // A second start finds nothing to move.
    const SettingsMove again = moveSettingsFromOldPlace();
    // In the blocked row the old file is still present, so the second call reports the same error;
    // in every other row there is nothing left to move.
    QVERIFY(!again.moved);
    QCOMPARE(!again.error.isEmpty(), failed);
}

QTEST_GUILESS_MAIN(TestProgramSettings)
#include "tst_programsettings.moc"
