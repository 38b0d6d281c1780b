/*
 * Checks that DataFolders derives all of its paths from one documents folder, and that
 * myDocumentsDirectory follows the desktop's user-dirs.dirs file. The table test passes each
 * documents path to fromDocuments and compares every field and helper with the expected root plus
 * a fixed CorvData tail. The desktop test points XDG_CONFIG_HOME at a temporary folder that holds
 * its own user-dirs.dirs, and restores the variable right after the one call.
 */
#include "core/app/datafolders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestDataFolders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildsFolderValues_data();
    void buildsFolderValues();
    void documentsFolderFollowsTheDesktop();
};

void TestDataFolders::buildsFolderValues_data()
{
    QTest::addColumn<QString>("documents");
    QTest::addColumn<QString>("root"); // what CorvData/ hangs under

    QTest::newRow("existing documents folder") << QDir::tempPath() << QDir::tempPath();
    QTest::newRow("documents folder missing on disk")
        << u"/nonexistent/user/Documents"_s << u"/nonexistent/user/Documents"_s;
    // The root drops the trailing separator, so the folders read ".../Documents/CorvData/" with no
    // doubled slash, while myDocumentsPath keeps the text as given.
    QTest::newRow("trailing separator") << u"/home/anna/Documents/"_s << u"/home/anna/Documents"_s;
    // With no documents folder the root is empty, so every expected folder starts at "/CorvData/".
    QTest::newRow("no documents folder known") << u""_s << u""_s;
}

void TestDataFolders::buildsFolderValues()
{
    QFETCH(QString, documents);
    QFETCH(QString, root);

    const DataFolders folders = DataFolders::fromDocuments(documents);
    // myDocumentsPath is the input unchanged, unlike the root, which loses a trailing separator.
    QCOMPARE(folders.myDocumentsPath, documents);
    QCOMPARE(folders.dataFolder, root + u"/CorvData/"_s);
    QCOMPARE(folders.graphicsFolder, root + u"/CorvData/graphics/"_s);
    QCOMPARE(folders.soundFolder, root + u"/CorvData/sounds/"_s);
    QCOMPARE(folders.flagFolder, root + u"/CorvData/graphics/flags/"_s);
    QCOMPARE(folders.pixFolder, root + u"/CorvData/graphics/pix/"_s);
    QCOMPARE(folders.listsFolder(), root + u"/CorvData/Lists/"_s);
    QCOMPARE(folders.fencerImagesFolder(), root + u"/CorvData/graphics/pix/Fencer_Images/"_s);
    QCOMPARE(folders.clubLogosFolder(), root + u"/CorvData/graphics/pix/Club_Logos/"_s);
}

void TestDataFolders::documentsFolderFollowsTheDesktop()
{
    // A desktop in another language names the documents folder in
    // user-dirs.dirs; the data folder goes where the desktop says.
    const QString home = qEnvironmentVariable("HOME");
    QVERIFY(!home.isEmpty());
    QTemporaryDir config;
    QVERIFY(config.isValid());
    // The expected result is built from the real HOME, so $HOME in the file must expand to it; the
    // folder is created there for that reason.
    QVERIFY(QDir(home).mkpath(u"Dokumente"_s));
    QFile dirs(config.filePath(u"user-dirs.dirs"_s));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("# written by the desktop\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    dirs.close();

    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QString documents = myDocumentsDirectory();
    // Restored before the comparison, because a failing QCOMPARE returns at once and would
    // otherwise leave later tests reading the temporary config.
    qputenv("XDG_CONFIG_HOME", oldConfig);

    QCOMPARE(documents, home + u"/Dokumente"_s);
}

QTEST_GUILESS_MAIN(TestDataFolders)
#include "tst_datafolders.moc"
