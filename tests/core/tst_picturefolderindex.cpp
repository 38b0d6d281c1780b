#include "core/pictures/picturefolderindex.h"
#include "core/pictures/picturekeys.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// The folder's time as the index reads it.
qint64 folderTime(const QString &folder)
{
    const QFileInfo info(folder);
    return std::max(info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch(),
                    info.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch());
}

// A plain sigma at the end, where the file name has the final one; a small
// letter outside the basic plane, where the file name has the capital.
const QString kSigmaKey = u"\u03c3\u03bf\u03c6\u03af\u03b1\u03c3"_s;
const QString kDeseretKey = u"\U00010428x"_s;

// Keys in many letter cases, with and without extensions, and characters
// whose case folding is not plain ASCII: the index must answer all of them
// as the folder listing does.
const QStringList kKeys = {
    u"SmithJohn"_s,
    u"smithjohn"_s,
    u"SMITHJOHNA"_s,
    u"SmithJohnA.jpg"_s,
    u"NY AC"_s,
    u"ny ac"_s,
    u"fra"_s,
    u"fra.bmp"_s,
    u"FRA.BMP"_s,
    u""_s,
    u"x"_s,
    u"x.y"_s,
    u"x.y.z"_s,
    u"Doe"_s,
    u"doe.d"_s,
    u"Roe"_s,
    u"Poe"_s,
    u"\u00e6r\u00f8"_s,
    u"\u00c6R\u00d8"_s,
    u"kay"_s,
    u"KAY"_s,
    u"stra\u00dfe"_s,
    u"STRASSE"_s,
    kSigmaKey,
    kDeseretKey,
    u"Nobody"_s,
};

} // namespace

class TestPictureFolderIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void answersAsAFreshScan();
    void recentFolderIsReadAgain();

private:
    // After a change of the folder: every key answers as a fresh scan does,
    // the folder read once more (or not at all when rescans is 0), and
    // further look-ups read nothing.
    void compareWithScan(int rescans);
    // Changes the folder so that its time surely moves: file systems stamp
    // with a clock of a few milliseconds.
    void change(const std::function<bool()> &step);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    std::unique_ptr<PictureFolderIndex> m_index;
    qint64 m_now = 0;
};

void TestPictureFolderIndex::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->filePath(u"Fencer_Images/"_s);
    QVERIFY(QDir().mkpath(m_folder));
    m_now = 0;
    m_index = std::make_unique<PictureFolderIndex>(m_folder, [this] { return m_now; });
}

void TestPictureFolderIndex::compareWithScan(int rescans)
{
    const int scansBefore = m_index->scans();
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString &key : kKeys) {
            const std::optional<QString> fresh = findPictureFile(m_folder, key);
            QCOMPARE(m_index->find(key), fresh);
        }
    }
    QCOMPARE(m_index->scans(), scansBefore + rescans);
}

void TestPictureFolderIndex::change(const std::function<bool()> &step)
{
    QTest::qSleep(20);
    QVERIFY(step());
}

void TestPictureFolderIndex::answersAsAFreshScan()
{
    // Times of the folder long past: only a change makes the index read it.
    m_now = QDateTime::currentMSecsSinceEpoch() + 3600 * 1000;
    const QString outside = m_dir->filePath(u"target.bmp"_s);
    QVERIFY(touch(outside));
    QVERIFY(QDir(m_folder).mkdir(u"Doe.d"_s));
    QVERIFY(QDir(m_dir->path()).mkdir(u"somewhere"_s));
    for (const QString &name :
         {u"SmithJohn.bmp"_s, u"SmithJohnA.jpg"_s, u"NY AC.bmp"_s, u"fra.bmp"_s, u"fra.gif"_s, u".bmp"_s,
          u"x.y.z"_s, u"\u00c6r\u00f8.bmp"_s, u"\u212aay.png"_s, u"Stra\u00dfe.bmp"_s,
          u"\u03a3\u03bf\u03c6\u03af\u03b1\u03c2.jpg"_s, u"\U00010400x.bmp"_s})
        QVERIFY(touch(m_folder + name));
    compareWithScan(1);
    QCOMPARE(m_index->find(u"smithjohn"_s), m_folder + u"SmithJohn.bmp"_s);
    // Letter case beyond ASCII: the Kelvin sign, a final sigma, a letter
    // outside the basic plane.
    QCOMPARE(m_index->find(u"KAY"_s), m_folder + u"\u212aay.png"_s);
    QCOMPARE(m_index->find(kSigmaKey), m_folder + u"\u03a3\u03bf\u03c6\u03af\u03b1\u03c2.jpg"_s);
    QCOMPARE(m_index->find(kDeseretKey), m_folder + u"\U00010400x.bmp"_s);

    // Added, in another letter case: the first name in order still wins.
    change([&] { return touch(m_folder + u"smithjohn.JPG"_s); });
    compareWithScan(1);
    change([&] { return QFile::remove(m_folder + u"SmithJohn.bmp"_s); });
    compareWithScan(1);
    QCOMPARE(m_index->find(u"SmithJohn"_s), m_folder + u"smithjohn.JPG"_s);
    // Renamed to another letter case only.
    change([&] { return QFile::rename(m_folder + u"smithjohn.JPG"_s, m_folder + u"SMITHJOHN.jpg"_s); });
    compareWithScan(1);
    QCOMPARE(m_index->find(u"smithJohn"_s), m_folder + u"SMITHJOHN.jpg"_s);
    change([&] { return QFile::rename(m_folder + u"NY AC.bmp"_s, m_folder + u"NY AC"_s); });
    compareWithScan(1);
    change([&] { return touch(m_folder + u"doe.bmp"_s) && QDir(m_folder).mkdir(u"Doe"_s); });
    compareWithScan(1);

    // Links: one to a file outside counts while its target is there, which
    // the folder's time does not tell; one to a folder never counts.
    change([&] {
        return QFile::link(outside, m_folder + u"Roe.bmp"_s) &&
               QFile::link(m_dir->filePath(u"somewhere"_s), m_folder + u"Poe.bmp"_s);
    });
    compareWithScan(1);
    QCOMPARE(m_index->find(u"roe"_s), m_folder + u"Roe.bmp"_s);
    QVERIFY(QFile::remove(outside));
    compareWithScan(0);
    QCOMPARE(m_index->find(u"roe"_s), std::nullopt);
    QVERIFY(touch(outside));
    compareWithScan(0);

    // The folder emptied, gone and back.
    change([&] {
        bool removed = true;
        for (const QString &name : QDir(m_folder).entryList(QDir::Files | QDir::System | QDir::Hidden))
            removed = QFile::remove(m_folder + name) && removed;
        return removed;
    });
    compareWithScan(1);
    change([&] { return QDir(m_folder).removeRecursively(); });
    compareWithScan(1);
    QCOMPARE(m_index->find(u""_s), std::nullopt);
    change([&] { return QDir().mkpath(m_folder) && touch(m_folder + u"Fresh.bmp"_s); });
    compareWithScan(1);
    QCOMPARE(m_index->find(u"FRESH"_s), m_folder + u"Fresh.bmp"_s);
}

// A change in the same tick of the file system's clock as the reading before
// it may leave the folder's time as it was: until the time lies safely in
// the past, every look-up reads the folder again.
void TestPictureFolderIndex::recentFolderIsReadAgain()
{
    QVERIFY(touch(m_folder + u"SmithJohn.bmp"_s));
    m_now = folderTime(m_folder) + 10;
    QCOMPARE(m_index->find(u"SmithJohn"_s), m_folder + u"SmithJohn.bmp"_s);
    QCOMPARE(m_index->scans(), 1);
    // No time passes for the folder: the new file may leave its time alone.
    QVERIFY(touch(m_folder + u"DoeJane.bmp"_s));
    m_now = std::max(m_now, folderTime(m_folder) + 10);
    QCOMPARE(m_index->find(u"DoeJane"_s), m_folder + u"DoeJane.bmp"_s);
    QCOMPARE(m_index->find(u"DoeJane"_s), m_folder + u"DoeJane.bmp"_s);
    QCOMPARE(m_index->scans(), 3);

    // Once the folder's time has settled, one more reading stands.
    m_now = folderTime(m_folder) + PictureFolderIndex::kSettledMs + 1;
    QCOMPARE(m_index->find(u"SmithJohn"_s), m_folder + u"SmithJohn.bmp"_s);
    QCOMPARE(m_index->find(u"Nobody"_s), std::nullopt);
    QCOMPARE(m_index->scans(), 4);
}

QTEST_GUILESS_MAIN(TestPictureFolderIndex)
#include "tst_picturefolderindex.moc"
