#include "core/app/datafolders.h"

#include <QStandardPaths>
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
    QTest::newRow("trailing separator") << u"/home/anna/Documents/"_s << u"/home/anna/Documents"_s;
    QTest::newRow("no documents folder known") << u""_s << u""_s;
}

void TestDataFolders::buildsFolderValues()
{
    QFETCH(QString, documents);
    QFETCH(QString, root);

    const DataFolders folders = DataFolders::fromDocuments(documents);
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
    // The test runs with HOME pointing at a folder of its own.
    const QString home = qEnvironmentVariable("HOME");
    QVERIFY(!home.isEmpty());
    QCOMPARE(myDocumentsDirectory(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QVERIFY(myDocumentsDirectory().startsWith(home));
}

QTEST_GUILESS_MAIN(TestDataFolders)
#include "tst_datafolders.moc"
