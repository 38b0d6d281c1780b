/*
 * Checks how picture keys are made and how picture files are found by them. Name text, or separate
 * last, first and middle names, become a key without blanks; logo keys keep their blanks; a saved
 * picture goes to folder plus key plus ".bmp". findPictureFile runs against files made in a
 * temporary folder, and the fencer, logo and flag look-ups run against folders that DataFolders
 * names under a temporary documents path.
 */
#include "core/app/datafolders.h"
#include "core/pictures/picturekeys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestPictureKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyFromNameText_data();
    void keyFromNameText();
    void keyFromNames_data();
    void keyFromNames();
    void logoKeyKeepsBlanks();
    void findsFile_data();
    void findsFile();
    void findsInTheirFolders();
};

void TestPictureKeys::keyFromNameText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");

    // Blanks go, and so does the comma after the last name: "Smith, John A" becomes "SmithJohnA".
    QTest::newRow("last, first middle") << u"Smith, John A"_s << u"SmithJohnA"_s;
    QTest::newRow("blanks anywhere") << u"  de la  Cruz ,  Ana   Maria "_s << u"delaCruzAnaMaria"_s;
    QTest::newRow("no comma") << u" Van Damme "_s << u"VanDamme"_s;
    // Only the first comma is dropped: "A, B, C" loses that comma and every blank but keeps the
    // second comma, giving "AB,C".
    QTest::newRow("only the first comma goes") << u"A, B, C"_s << u"AB,C"_s;
    QTest::newRow("comma only") << u","_s << u""_s;
    QTest::newRow("empty") << u""_s << u""_s;
}

void TestPictureKeys::keyFromNameText()
{
    QFETCH(QString, name);
    QFETCH(QString, key);
    QCOMPARE(pictureKey(name), key);
}

void TestPictureKeys::keyFromNames_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("middle");
    QTest::addColumn<QString>("key");

    QTest::newRow("three names") << u"Smith"_s << u"John"_s << u"A"_s << u"SmithJohnA"_s;
    // Blanks inside each part go too, and an empty middle name adds nothing.
    QTest::newRow("names with blanks") << u"de la Cruz"_s << u"Ana Maria"_s << u""_s << u"delaCruzAnaMaria"_s;
    QTest::newRow("all empty") << u""_s << u""_s << u""_s << u""_s;
    // The same fencer gives the same key from its name text.
    QTest::newRow("same as the name text")
        << u"Van Damme"_s << u"Jean Claude"_s << u""_s << pictureKey(u"Van Damme, Jean Claude"_s);
}

void TestPictureKeys::keyFromNames()
{
    QFETCH(QString, last);
    QFETCH(QString, first);
    QFETCH(QString, middle);
    QFETCH(QString, key);
    QCOMPARE(pictureKey(last, first, middle), key);
}

void TestPictureKeys::logoKeyKeepsBlanks()
{
    QCOMPARE(logoKey(u"NY AC"_s), u"NY AC"_s);
    // The folder text already ends in '/', so the path is folder, key and ".bmp" joined directly;
    // the blank in the logo key stays in the file name.
    QCOMPARE(savedPicturePath(u"/pix/Club_Logos/"_s, logoKey(u"NY AC"_s)), u"/pix/Club_Logos/NY AC.bmp"_s);
    QCOMPARE(savedPicturePath(u"/pix/Fencer_Images/"_s, pictureKey(u"Smith, John A"_s)),
             u"/pix/Fencer_Images/SmithJohnA.bmp"_s);
}

void TestPictureKeys::findsFile_data()
{
    QTest::addColumn<QStringList>("files"); // a trailing '/' makes a folder
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("found"); // "" for none

    QTest::newRow("saved bitmap") << QStringList{u"SmithJohn.bmp"_s} << u"SmithJohn"_s << u"SmithJohn.bmp"_s;
    // The JPEG is created first, yet the bitmap is expected: the winner is first in name order,
    // where "SmithJohn.bmp" sorts before "SmithJohn.jpg", not the first file made.
    QTest::newRow("bitmap and JPEG: first name in order")
        << QStringList{u"SmithJohn.jpg"_s, u"SmithJohn.bmp"_s} << u"SmithJohn"_s << u"SmithJohn.bmp"_s;
    // A file counts only when its name is the key alone or the key followed by a dot; "SmithJohnA"
    // and "SmithJohn_old" go on past the key with other characters.
    QTest::newRow("longer key is another fencer")
        << QStringList{u"SmithJohnA.bmp"_s, u"SmithJohn_old.bmp"_s} << u"SmithJohn"_s << u""_s;
    QTest::newRow("no extension") << QStringList{u"SmithJohn"_s} << u"SmithJohn"_s << u"SmithJohn"_s;
    // Anything may follow the dot after the key, here ".bmp.old", and the file still matches.
    QTest::newRow("two extensions") << QStringList{u"SmithJohn.bmp.old"_s} << u"SmithJohn"_s
                                    << u"SmithJohn.bmp.old"_s;
    QTest::newRow("other letter case")
        << QStringList{u"smithjohn.JPG"_s} << u"SmithJohn"_s << u"smithjohn.JPG"_s;
    // A key that ends in ".bmp" matches that file exactly; "fra.gif" does not match because it is
    // not "fra.bmp" followed by a dot.
    QTest::newRow("flag name with its extension")
        << QStringList{u"fra.bmp"_s, u"fra.gif"_s} << u"fra.bmp"_s << u"fra.bmp"_s;
    QTest::newRow("logo key with a blank")
        << QStringList{u"NY AC.bmp"_s, u"NYAC.bmp"_s} << u"NY AC"_s << u"NY AC.bmp"_s;
    // Square brackets in the key match only themselves, so "AB.bmp" is not found as it would be if
    // they were read as a wildcard set.
    QTest::newRow("wildcard characters are plain")
        << QStringList{u"A[B].bmp"_s, u"AB.bmp"_s} << u"A[B]"_s << u"A[B].bmp"_s;
    QTest::newRow("folders do not count") << QStringList{u"SmithJohn.d/"_s} << u"SmithJohn"_s << u""_s;
    // With an empty key the name must start with the dot, so ".bmp" matches and "x.bmp" does not.
    QTest::newRow("empty key finds only an extension alone")
        << QStringList{u"x.bmp"_s, u".bmp"_s} << u""_s << u".bmp"_s;
    QTest::newRow("empty folder") << QStringList{} << u"SmithJohn"_s << u""_s;
}

void TestPictureKeys::findsFile()
{
    QFETCH(QStringList, files);
    QFETCH(QString, key);
    QFETCH(QString, found);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder ends in '/' because the expected result is this text with the file name appended
    // directly.
    const QString folder = dir.path() + u'/';
    for (const QString &name : files) {
        // Rows mark folders with a trailing '/'; these become directories and no file is written
        // for them.
        if (name.endsWith(u'/')) {
            QVERIFY(QDir(folder).mkdir(name));
            continue;
        }
        QFile file(folder + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    const std::optional<QString> result = findPictureFile(folder, key);
    if (found.isEmpty())
        QCOMPARE(result, std::nullopt);
    else
        QCOMPARE(result, std::optional<QString>(folder + found));
}

void TestPictureKeys::findsInTheirFolders()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const DataFolders folders = DataFolders::fromDocuments(dir.path());
    // The program never creates these folders; missing ones find nothing.
    QCOMPARE(findFencerPicture(folders, u"SmithJohn"), std::nullopt);

    for (const QString &path : {folders.fencerImagesFolder(), folders.clubLogosFolder(), folders.flagFolder})
        QVERIFY(QDir().mkpath(path));
    // Each folder gets a single file, and the logo is a JPEG, so the logo look-up is expected to
    // find more than bitmaps.
    const QStringList files = {folders.fencerImagesFolder() + u"SmithJohn.bmp"_s,
                               folders.clubLogosFolder() + u"NY AC.jpg"_s, folders.flagFolder + u"fra.bmp"_s};
    for (const QString &path : files) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(findFencerPicture(folders, u"SmithJohn"), folders.fencerImagesFolder() + u"SmithJohn.bmp"_s);
    QCOMPARE(findClubLogo(folders, u"NY AC"), folders.clubLogosFolder() + u"NY AC.jpg"_s);
    QCOMPARE(findFlag(folders, u"fra"), folders.flagFolder + u"fra.bmp"_s);
    // Each look-up searches its own folder only.
    QCOMPARE(findClubLogo(folders, u"SmithJohn"), std::nullopt);
}

QTEST_GUILESS_MAIN(TestPictureKeys)
#include "tst_picturekeys.moc"
