/*
 * Tests how search text and a row number become a fencer picture or club logo: the saved bitmap,
 * the record field that takes the text, and the bold mark. It also covers finding and deleting a
 * saved picture, the bitmap size limit and the upload status texts. Each test builds its own
 * ListsFixture, and prepareRows seeds the editor rows and the fencer list. The call under test
 * then runs, and checkAssignment matches records, bold marks and folder contents against the data
 * row. The fsync defined here records the path and size of every synced file in g_synced, so one
 * test can see whether the temporary file was synced before its rename.
 */
#include "core/pictures/pictureassignment.h"
#include "core/pictures/picturefile.h"
#include "core/pictures/uploadstatus.h"
#include "listsfixture.h"
#include "support/filebytes.h"

#include <QImageReader>
#include <QScopeGuard>
#include <QTest>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using Outcome = PictureAssignment::Outcome;
using Found = PictureDeletion::Outcome;

// Declaring the enums as metatypes lets QTest keep them in data columns and hand them back through
// QFETCH.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Found)
Q_DECLARE_METATYPE(PictureKind)

class TestPictureAssignment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fencerKeys_data();
    void fencerKeys();
    void clubKeys_data();
    void clubKeys();
    void savingReplacesTheFileAsABitmap();
    void saveIntoAMissingFolderFails();
    void bitmapNeverOutgrowsThePictureLimit_data();
    void bitmapNeverOutgrowsThePictureLimit();
    void savedPictureIsOnDiskBeforeItsRename();
    void deleteLookUp_data();
    void deleteLookUp();
    void deleteClearsDeletable_data();
    void deleteClearsDeletable();
    void deleteRemovesTheFirstFileAndTheBoldMark();
    void uploadStatusTexts_data();
    void uploadStatusTexts();
};

namespace {

// Every fsync of the program in this test ends here: the file's name and
// size at that moment, then the real call.
struct Synced
{
    // The path read from the descriptor's /proc link, left empty when readlink fails.
    std::string path;
    // Stays -1 when fstat fails, so a failed stat never matches a real file size in the check.
    off_t size = -1;
};
// Only savedPictureIsOnDiskBeforeItsRename clears and reads this list; other tests only add to it.
std::vector<Synced> g_synced;

} // namespace

// Defining fsync with C linkage in the test program takes the place of the C library's fsync for
// the program's calls.
extern "C" int fsync(int fd)
{
    Synced synced;
    char target[4096];
    // The link for the descriptor names the file it is open on. readlink adds no terminating zero,
    // so the assign below uses the returned length.
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
    if (length > 0)
        synced.path.assign(target, static_cast<std::size_t>(length));
    struct stat info{};
    if (::fstat(fd, &info) == 0)
        synced.size = info.st_size;
    g_synced.push_back(synced);
    // Goes to the system call directly, since calling fsync here would call this function again.
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

// Written into both fields of every record, so any field the code under test overwrites shows up
// as a different value.
constexpr auto kBefore = u"before";

// A 4 by 3 red image with one blue pixel at (1, 2), so a BMP round trip that moved, swapped or
// lost pixels fails the comparison.
QImage picture()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setPixel(1, 2, qRgb(0, 0, 255));
    return image;
}

QStringList entries(const QString &folder)
{
    // Hidden files are listed too, and QDir::Name sorts case-sensitively, so "SmithJohnA.jpg"
    // comes before "smithjohna.BMP" and "~" names come last, as the expected lists assume.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Row 2 (row number "2") shows a fencer of its own; the others show their
// placeholders. Every record carries a ShortName and a ClubAbrev to watch.
void prepareRows(ListsFixture &fx)
{
    EditorRow filled{u"Smith, John A"_s, u"Club A"_s, u"France"_s, true};
    fx.editor->setRow(1, filled);
    // Every record, not only the filled one, gets the marker, so a write to the wrong record is
    // caught.
    for (int r = 0; r < kEditorRows; ++r) {
        fx.editor->competitor(r).shortName = QString::fromUtf16(kBefore);
        fx.editor->competitor(r).clubAbrev = QString::fromUtf16(kBefore);
    }
    // A second Smith after the first: a bare last name takes the first.
    fx.database.fencers().add(
        {u"Smith, Anna"_s, {u"Smith"_s, u"Anna"_s, QString(), u"Club B"_s, u"CB"_s, u"Germany"_s}});
    // Searching "Nameless" finds this entry, but with no name parts it gives the EmptyKey outcome
    // in fencerKeys.
    fx.database.fencers().add(
        {u", "_s, {QString(), QString(), QString(), QString(), QString(), u"Nameless"_s}});
}

void addKeyColumns()
{
    // rowNumber is the text as typed and counts from 1, so "2" addresses editor row index 1.
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("rowNumber");
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("writtenRow"); // the record that takes the search text, or -1
    QTest::addColumn<int>("boldRow");    // the row that turns bold, or -1
}

// The records and rows after an assignment: only writtenRow took the search
// text, only boldRow is bold, and the folder holds key + ".bmp" exactly when
// the picture was saved.
void checkAssignment(const ListsFixture &fx, const PictureAssignment &result, const QString &folder)
{
    QFETCH(QString, search);
    QFETCH(Outcome, outcome);
    QFETCH(QString, key);
    QFETCH(int, writtenRow);
    QFETCH(int, boldRow);
    // The kind decides which field and which bold mark are under test; the other field and mark
    // must stay as they were.
    const bool fencer = result.kind == PictureKind::FencerPicture;

    QCOMPARE(result.outcome, outcome);
    QVERIFY(!result.status.isEmpty());
    // NoName rows give no key to expect, so the key is only compared for the other outcomes.
    if (outcome != Outcome::NoName)
        QCOMPARE(result.key, key);
    for (int r = 0; r < kEditorRows; ++r) {
        const Competitor &c = fx.editor->competitors()[r];
        const QString &written = fencer ? c.shortName : c.clubAbrev;
        // In the "display form" row, writtenRow is 1: competitor 1's shortName must now read
        // "Smith, John A" and every other record still reads "before".
        QCOMPARE(written, r == writtenRow ? search : QString::fromUtf16(kBefore));
        QCOMPARE(fencer ? c.clubAbrev : c.shortName, QString::fromUtf16(kBefore));
        const EditorRow &row = fx.editor->row(r);
        QCOMPARE(fencer ? row.nameBold : row.clubBold, r == boldRow);
        QVERIFY(!(fencer ? row.clubBold : row.nameBold));
    }
    QCOMPARE(result.recordWritten, writtenRow >= 0);
    QCOMPARE(result.madeBold, boldRow >= 0);
    if (outcome == Outcome::Saved) {
        // Exactly one file, so no temporary file may remain beside the saved bitmap.
        QCOMPARE(entries(folder), QStringList{key + u".bmp"_s});
        QCOMPARE(result.savedPath, folder + key + u".bmp"_s);
        QCOMPARE(result.fileName(), key + u".bmp"_s);
    } else {
        // On any other outcome the folder must stay empty; the failure message lists whatever was
        // left there.
        QVERIFY2(entries(folder).isEmpty(), qPrintable(entries(folder).join(u", "_s)));
        QVERIFY(result.savedPath.isEmpty());
    }
}

} // namespace

void TestPictureAssignment::fencerKeys_data()
{
    addKeyColumns();
    // Key for the listed fencer "Smith, John A": his name parts joined without blanks or comma.
    const QString smith = u"SmithJohnA"_s;
    QTest::newRow("bare last name: first such fencer, record kept")
        << u"smith"_s << u"2"_s << true << Outcome::Saved << smith << -1 << 1;
    QTest::newRow("a club column finds its fencer")
        << u"Club A"_s << u"2"_s << true << Outcome::Saved << smith << -1 << 1;
    // The display form itself is not found as a search, so the record takes the text, yet the key
    // comes out the same.
    QTest::newRow("display form: not found, record takes it, same key")
        << u"Smith, John A"_s << u"2"_s << true << Outcome::Saved << smith << 1 << 1;
    QTest::newRow("not in the list") << u"Newman, Paul"_s << u"2"_s << true << Outcome::Saved
                                     << u"NewmanPaul"_s << 1 << 1;
    QTest::newRow("row showing its placeholder is not made bold")
        << u"Newman, Paul"_s << u"3"_s << true << Outcome::Saved << u"NewmanPaul"_s << 2 << -1;
    QTest::newRow("no row number: saved, no row")
        << u"Newman, Paul"_s << u""_s << true << Outcome::Saved << u"NewmanPaul"_s << -1 << -1;
    // Row numbers 0 and 17 address no row; clubKeys shows that "16" still addresses the last one,
    // index 15.
    QTest::newRow("row 0: saved, no row")
        << u"smith"_s << u"0"_s << true << Outcome::Saved << smith << -1 << -1;
    QTest::newRow("row 17: saved, no row")
        << u"Newman, Paul"_s << u"17"_s << true << Outcome::Saved << u"NewmanPaul"_s << -1 << -1;
    // Empty text, blanks, the placeholder and the design text all give NoName: nothing is written,
    // saved or made bold.
    QTest::newRow("empty box") << u""_s << u"2"_s << true << Outcome::NoName << u""_s << -1 << -1;
    QTest::newRow("blanks only") << u"   "_s << u"2"_s << true << Outcome::NoName << u""_s << -1 << -1;
    QTest::newRow("placeholder") << u"- Name"_s << u"2"_s << true << Outcome::NoName << u""_s << -1 << -1;
    QTest::newRow("design text") << u"Name Search"_s << u"2"_s << true << Outcome::NoName << u""_s << -1
                                 << -1;
    // Without a picture the record still takes the text, but nothing is saved and no row turns
    // bold.
    QTest::newRow("no picture: record written all the same")
        << u"Newman, Paul"_s << u"2"_s << false << Outcome::NoPicture << u"NewmanPaul"_s << 1 << -1;
    QTest::newRow("fencer without names")
        << u"Nameless"_s << u"2"_s << true << Outcome::EmptyKey << u""_s << -1 << -1;
    // A lone comma is not in the list, so the record takes it, yet it leaves no characters for a
    // key.
    QTest::newRow("comma alone") << u","_s << u"2"_s << true << Outcome::EmptyKey << u""_s << 1 << -1;
    // Keys that would name a path, a parent folder or a resource are refused after the record is
    // written, and no file is saved.
    QTest::newRow("a path") << u"../../etc/x"_s << u"2"_s << true << Outcome::UnusableKey << u"../../etc/x"_s
                            << 1 << -1;
    QTest::newRow("dot dot") << u".."_s << u"2"_s << true << Outcome::UnusableKey << u".."_s << 1 << -1;
    QTest::newRow("backslash") << u"a\\b"_s << u"2"_s << true << Outcome::UnusableKey << u"a\\b"_s << 1 << -1;
    // Qt reads a name starting with ":" as one of its resources.
    QTest::newRow("colon first") << u":x"_s << u"2"_s << true << Outcome::UnusableKey << u":x"_s << 1 << -1;
}

// Each data row gets a fresh fixture, so folders and rows start clean. An empty QImage is passed
// for the rows without a picture.
void TestPictureAssignment::fencerKeys()
{
    QFETCH(QString, search);
    QFETCH(QString, rowNumber);
    QFETCH(bool, withPicture);
    ListsFixture fx;
    prepareRows(fx);
    const PictureAssignment result =
        assignFencerImage(*fx.editor, withPicture ? picture() : QImage(), search, rowNumber);
    QCOMPARE(result.kind, PictureKind::FencerPicture);
    checkAssignment(fx, result, fx.folders.fencerImagesFolder());
    // A fencer assignment must put nothing into the club folder.
    QVERIFY(entries(fx.folders.clubLogosFolder()).isEmpty());
}

void TestPictureAssignment::clubKeys_data()
{
    addKeyColumns();
    // The club name matches whatever its case, and its abbreviation, not the typed text, becomes
    // the key.
    QTest::newRow("club name, any case: its abbreviation")
        << u"club a"_s << u"2"_s << true << Outcome::Saved << u"CA"_s << -1 << 1;
    QTest::newRow("not in the list: as typed, blanks kept")
        << u"NY AC"_s << u"2"_s << true << Outcome::Saved << u"NY AC"_s << 1 << 1;
    // Assignment needs the whole club name. Compare deleteLookUp, where "Thames" does find an
    // entry by prefix.
    QTest::newRow("the beginning of a name is not the club")
        << u"Thames"_s << u"2"_s << true << Outcome::Saved << u"Thames"_s << 1 << 1;
    // Row "16" is the last row (index 15); it shows its placeholder, so it takes the text but is
    // not made bold.
    QTest::newRow("row showing its placeholder is not made bold")
        << u"NY AC"_s << u"16"_s << true << Outcome::Saved << u"NY AC"_s << 15 << -1;
    QTest::newRow("row 17: saved, no row")
        << u"NY AC"_s << u"17"_s << true << Outcome::Saved << u"NY AC"_s << -1 << -1;
    QTest::newRow("placeholder") << u"- Club"_s << u"2"_s << true << Outcome::NoName << u""_s << -1 << -1;
    QTest::newRow("design text") << u"Club Search"_s << u"2"_s << true << Outcome::NoName << u""_s << -1
                                 << -1;
    QTest::newRow("empty box") << u""_s << u"2"_s << true << Outcome::NoName << u""_s << -1 << -1;
    // A slash in a club key is refused like a fencer path.
    QTest::newRow("a path") << u"A/B"_s << u"2"_s << true << Outcome::UnusableKey << u"A/B"_s << 1 << -1;
    QTest::newRow("colon first") << u":ABC"_s << u"2"_s << true << Outcome::UnusableKey << u":ABC"_s << 1
                                 << -1;
}

void TestPictureAssignment::clubKeys()
{
    QFETCH(QString, search);
    QFETCH(QString, rowNumber);
    QFETCH(bool, withPicture);
    ListsFixture fx;
    prepareRows(fx);
    const PictureAssignment result =
        assignClubLogo(*fx.editor, withPicture ? picture() : QImage(), search, rowNumber);
    QCOMPARE(result.kind, PictureKind::ClubLogo);
    checkAssignment(fx, result, fx.folders.clubLogosFolder());
    QVERIFY(entries(fx.folders.fencerImagesFolder()).isEmpty());
}

void TestPictureAssignment::savingReplacesTheFileAsABitmap()
{
    ListsFixture fx;
    const QString folder = fx.folders.fencerImagesFolder();
    // An older picture in another letter case, a JPEG placed by hand, the
    // remains of a save cut short, and copies of the user's that only look so.
    QVERIFY(testfiles::writeBytes(folder + u"smithjohna.BMP"_s, "old"));
    // This JPEG has the same key but another extension, and the test expects its bytes unchanged
    // after the save.
    QVERIFY(testfiles::writeBytes(folder + u"SmithJohnA.jpg"_s, "jpeg"));
    // The leftover temporary name has the form "~" + key + ".bmp.smtmp-" + suffix. Only this one,
    // whose key matches regardless of case, is expected to disappear.
    QVERIFY(testfiles::writeBytes(folder + u"~smithjohna.bmp.smtmp-k3x9qz"_s, "cut"));
    QVERIFY(testfiles::writeBytes(folder + u"~Other.bmp.smtmp-k3x9qz"_s, "not ours"));
    QVERIFY(testfiles::writeBytes(folder + u"~SmithJohnA.bmp.backup"_s, "user's"));
    QVERIFY(testfiles::writeBytes(folder + u"~SmithJohnA.bmp.k3x9qz"_s, "user's"));

    // The fixture's rows are not prepared here; only the folder contents matter.
    const PictureAssignment result = assignFencerImage(*fx.editor, picture(), u"Smith, John A", u"1");
    QCOMPARE(result.outcome, Outcome::Saved);
    // The existing file that differs only in letter case is overwritten under its own name, with
    // its upper-case extension kept.
    QCOMPARE(result.savedPath, folder + u"smithjohna.BMP"_s);
    QCOMPARE(entries(folder),
             (QStringList{u"SmithJohnA.jpg"_s, u"smithjohna.BMP"_s, u"~Other.bmp.smtmp-k3x9qz"_s,
                          u"~SmithJohnA.bmp.backup"_s, u"~SmithJohnA.bmp.k3x9qz"_s}));
    const QByteArray bytes = testfiles::fileBytes(result.savedPath);
    // "BM" is the signature that opens a bitmap file, so the old three-byte content was really
    // replaced.
    QVERIFY(bytes.startsWith("BM"));
    QImage back;
    QVERIFY(back.loadFromData(bytes, "BMP"));
    // Converting back to RGB32 keeps the comparison independent of the format the BMP reader
    // returns.
    QCOMPARE(back.convertToFormat(QImage::Format_RGB32), picture());
    QCOMPARE(testfiles::fileBytes(folder + u"SmithJohnA.jpg"_s), QByteArray("jpeg"));
}

void TestPictureAssignment::saveIntoAMissingFolderFails()
{
    ListsFixture fx;
    prepareRows(fx);
    // Removing the folder makes the save fail.
    QVERIFY(QDir(fx.folders.fencerImagesFolder()).removeRecursively());
    const PictureAssignment result = assignFencerImage(*fx.editor, picture(), u"smith", u"2");
    QCOMPARE(result.outcome, Outcome::SaveFailed);
    QVERIFY(result.savedPath.isEmpty());
    QVERIFY(!result.madeBold);
    QVERIFY(!fx.editor->row(1).nameBold);
    // A failed save must not recreate the folder, and must leave row 2 unbolded.
    QVERIFY(!QFileInfo::exists(fx.folders.fencerImagesFolder()));
}

void TestPictureAssignment::bitmapNeverOutgrowsThePictureLimit_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("saved");

    // With an allocation limit of 1 MB, each image takes 1 MB: the most Qt
    // would decode a picture file to. Its bitmap never holds more pixel
    // bytes, save where 16-bit pixels grow to 24.
    QTest::newRow("8 bits, 256 colours") << QImage::Format_Indexed8 << QSize(1024, 1024) << true;
    QTest::newRow("grey") << QImage::Format_Grayscale8 << QSize(1024, 1024) << true;
    QTest::newRow("1 bit") << QImage::Format_Mono << QSize(8192, 1024) << true;
    QTest::newRow("32 bits") << QImage::Format_RGB32 << QSize(512, 512) << true;
    QTest::newRow("with alpha") << QImage::Format_ARGB32 << QSize(512, 512) << true;
    // 1024 by 341 at 3 bytes a pixel gives rows of 3072 bytes, 1,047,552 in all, just under the
    // megabyte.
    QTest::newRow("24 bits") << QImage::Format_RGB888 << QSize(1024, 341) << true;
    // Both 16-bit formats take 512 x 1024 x 2 = 1,048,576 bytes. As 24-bit pixels that grows to
    // 1,572,864, over the limit, so the save must refuse.
    QTest::newRow("16 bits") << QImage::Format_RGB16 << QSize(512, 1024) << false;
    QTest::newRow("16-bit grey") << QImage::Format_Grayscale16 << QSize(512, 1024) << false;
}

void TestPictureAssignment::bitmapNeverOutgrowsThePictureLimit()
{
    QFETCH(QImage::Format, format);
    QFETCH(QSize, size);
    QFETCH(bool, saved);
    // QImageReader's allocation limit is global and counted in megabytes; the scope guard puts the
    // old value back even when a check fails.
    const int ownLimit = QImageReader::allocationLimit();
    const auto restore = qScopeGuard([ownLimit] { QImageReader::setAllocationLimit(ownLimit); });
    QImageReader::setAllocationLimit(1);
    // The sync's limit: the megabyte, headers and a colour table.
    QVERIFY(maxPictureFileBytes() >= (1 << 20) + 14 + 40 + 1024);
    QVERIFY(maxPictureFileBytes() < (1 << 20) + 4096);

    QImage image(size, format);
    // Each image itself must fit in the megabyte; the bitmap is then checked against the file
    // limit.
    QVERIFY(image.sizeInBytes() <= 1 << 20);
    // A full 256-colour table, so the bitmap carries the largest colour table the lower bound
    // allows for.
    if (format == QImage::Format_Indexed8) {
        for (int i = 0; i < 256; ++i)
            image.setColor(i, qRgb(i, 255 - i, i / 2));
    }
    image.fill(7);
    ListsFixture fx;
    const QString folder = fx.folders.fencerImagesFolder();
    const BitmapSave save = savePictureBitmap(image, folder, u"Big");
    QCOMPARE(save.ok(), saved);
    if (saved) {
        const qint64 bytes = QFileInfo(save.path).size();
        QVERIFY2(bytes <= maxPictureFileBytes(), qPrintable(QString::number(bytes)));
        QCOMPARE(entries(folder), QStringList{u"Big.bmp"_s});
    } else {
        // The refusal text must name the byte limit.
        QVERIFY2(save.error.contains(QString::number(maxPictureFileBytes())), qPrintable(save.error));
        QCOMPARE(entries(folder), QStringList());
    }
}

void TestPictureAssignment::savedPictureIsOnDiskBeforeItsRename()
{
    ListsFixture fx;
    // Entries from earlier tests are dropped, so only syncs made during this save are examined.
    g_synced.clear();
    // "NYAC" is not in the club list, so it becomes the key as typed.
    const PictureAssignment result = assignClubLogo(*fx.editor, picture(), u"NYAC", u"1");
    QCOMPARE(result.outcome, Outcome::Saved);
    const QFileInfo saved(result.savedPath);
    QVERIFY(saved.isFile());

    // Synced whole, under its temporary name: before the rename.
    bool before = false;
    for (const Synced &synced : g_synced) {
        const QFileInfo file(QFile::decodeName(synced.path.c_str()));
        // The /proc link holds a resolved path, so it is compared with the canonical folder of the
        // saved file. The temporary name starts with "~" + key + ".bmp.".
        if (file.absolutePath() == saved.canonicalPath() && file.fileName().startsWith(u"~NYAC.bmp."_s))
            before = before || synced.size == saved.size();
    }
    QVERIFY2(before, qPrintable(u"%1 files synced"_s.arg(g_synced.size())));
}

void TestPictureAssignment::deleteLookUp_data()
{
    QTest::addColumn<PictureKind>("kind");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<Found>("outcome");
    QTest::addColumn<int>("entryRow");
    QTest::addColumn<QString>("fileName");

    // deleteLookUp puts files starting with "CA" into the club folder and the rest into the fencer
    // folder.
    const QStringList both{u"SmithJohnA.jpg"_s, u"SmithJohnA.bmp"_s, u"CA.gif"_s};
    const auto fencer = PictureKind::FencerPicture;
    const auto club = PictureKind::ClubLogo;
    // "smith, j" is a prefix of "Smith, John A". Of the two SmithJohnA files, the .bmp is the one
    // expected.
    QTest::newRow("fencer: prefix of the name, first file")
        << fencer << u"smith, j"_s << both << Found::Found << 0 << u"SmithJohnA.bmp"_s;
    // "Doe" matches the entry at row 1, but no file carries its key.
    QTest::newRow("fencer: no file") << fencer << u"Doe"_s << both << Found::NoFile << 1 << u""_s;
    // "John" begins no display name, so no entry matches.
    QTest::newRow("fencer: no entry") << fencer << u"John"_s << both << Found::NoEntry << -1 << u""_s;
    QTest::newRow("fencer: empty box") << fencer << u""_s << both << Found::NoSearchText << -1 << u""_s;
    // "Club" is a prefix of "Club A", and its abbreviation "CA" leads to "CA.gif".
    QTest::newRow("club: prefix of the name, by abbreviation")
        << club << u"Club"_s << both << Found::Found << 0 << u"CA.gif"_s;
    QTest::newRow("club: no file") << club << u"Thames"_s << both << Found::NoFile << 1 << u""_s;
    // An abbreviation alone is no name prefix, so "CA" finds no entry.
    QTest::newRow("club: no entry") << club << u"CA"_s << both << Found::NoEntry << -1 << u""_s;
}

void TestPictureAssignment::deleteLookUp()
{
    QFETCH(PictureKind, kind);
    QFETCH(QString, search);
    QFETCH(QStringList, files);
    QFETCH(Found, outcome);
    QFETCH(int, entryRow);
    QFETCH(QString, fileName);
    ListsFixture fx;
    prepareRows(fx);
    for (const QString &file : files) {
        const QString folder =
            file.startsWith(u"CA"_s) ? fx.folders.clubLogosFolder() : fx.folders.fencerImagesFolder();
        QVERIFY(testfiles::writeBytes(folder + file, "x"));
    }
    const PictureDeletion found = kind == PictureKind::FencerPicture
                                      ? findFencerPictureToDelete(fx.database.fencers(), fx.folders, search)
                                      : findClubLogoToDelete(fx.database.clubs(), fx.folders, search);
    QCOMPARE(found.kind, kind);
    QCOMPARE(found.outcome, outcome);
    QCOMPARE(found.entryRow, entryRow);
    QCOMPARE(found.fileName, fileName);
    if (found.found()) {
        QCOMPARE(found.path, pictureFolder(fx.folders, kind) + fileName);
        QCOMPARE(found.question(), u"Delete "_s + fileName + u'?');
    }

    // Without a file nothing is deleted, and the rows stay as they were.
    const std::array<EditorRow, 2> rowsBefore{fx.editor->row(0), fx.editor->row(1)};
    const PictureRemoval removal = deleteFoundPicture(*fx.editor, found, u"2");
    QCOMPARE(removal.deleted, found.found());
    // Exactly one file across both folders goes when a picture was found, none otherwise.
    QCOMPARE(entries(fx.folders.fencerImagesFolder()).size() + entries(fx.folders.clubLogosFolder()).size(),
             files.size() - (found.found() ? 1 : 0));
    if (!found.found())
        QCOMPARE(fx.editor->row(1), rowsBefore[1]);
    QCOMPARE(fx.editor->row(0), rowsBefore[0]);
}

void TestPictureAssignment::deleteClearsDeletable_data()
{
    QTest::addColumn<Found>("outcome");
    QTest::addColumn<bool>("clears");
    QTest::newRow("empty box") << Found::NoSearchText << false;
    QTest::newRow("no entry") << Found::NoEntry << false;
    QTest::newRow("unusable key") << Found::UnusableKey << true;
    QTest::newRow("no file") << Found::NoFile << true;
    QTest::newRow("found") << Found::Found << true;
}

void TestPictureAssignment::deleteClearsDeletable()
{
    QFETCH(Found, outcome);
    QFETCH(bool, clears);
    // Only the outcome is set, so the expected result follows from the outcome alone.
    PictureDeletion found;
    found.outcome = outcome;
    QCOMPARE(found.clearsDeletable(), clears);
}

void TestPictureAssignment::deleteRemovesTheFirstFileAndTheBoldMark()
{
    ListsFixture fx;
    prepareRows(fx);
    const QString folder = fx.folders.fencerImagesFolder();
    // With the JPEG placed first and the bitmap saved next, two files share the key SmithJohnA.
    QVERIFY(testfiles::writeBytes(folder + u"SmithJohnA.jpg"_s, "jpeg"));
    QVERIFY(assignFencerImage(*fx.editor, picture(), u"Smith", u"2").saved());
    QVERIFY(fx.editor->row(1).nameBold);

    PictureDeletion found = findFencerPictureToDelete(fx.database.fencers(), fx.folders, u"Smith");
    QCOMPARE(found.fileName, u"SmithJohnA.bmp"_s);
    const PictureRemoval removal = deleteFoundPicture(*fx.editor, found, u"2");
    QVERIFY(removal.deleted);
    QVERIFY(removal.unbolded);
    QVERIFY(!fx.editor->row(1).nameBold);
    QCOMPARE(entries(folder), QStringList{u"SmithJohnA.jpg"_s});

    // The file of the same key left behind is the next one found; a file gone
    // meanwhile is not deleted and leaves the row alone.
    found = findFencerPictureToDelete(fx.database.fencers(), fx.folders, u"Smith");
    QCOMPARE(found.fileName, u"SmithJohnA.jpg"_s);
    // The file is removed before deleteFoundPicture runs, so the deletion finds nothing to delete.
    QVERIFY(QFile::remove(found.path));
    EditorRow bold = fx.editor->row(1);
    bold.nameBold = true;
    // The bold mark is set again so the failed deletion can be seen to leave it.
    fx.editor->setRow(1, bold);
    const PictureRemoval gone = deleteFoundPicture(*fx.editor, found, u"2");
    QVERIFY(!gone.deleted);
    // The status names the file that could not be deleted.
    QVERIFY(gone.status.contains(u"SmithJohnA.jpg"_s));
    QVERIFY(fx.editor->row(1).nameBold);

    // No row number: the file goes, no row changes.
    QVERIFY(assignFencerImage(*fx.editor, picture(), u"Smith", u"2").saved());
    found = findFencerPictureToDelete(fx.database.fencers(), fx.folders, u"Smith");
    // An empty row number deletes the file but leaves the bold mark, so the folder ends empty
    // while row 2 stays bold.
    const PictureRemoval noRow = deleteFoundPicture(*fx.editor, found, u"");
    QVERIFY(noRow.deleted);
    QVERIFY(!noRow.unbolded);
    QVERIFY(fx.editor->row(1).nameBold);
    QVERIFY(entries(folder).isEmpty());
}

void TestPictureAssignment::uploadStatusTexts_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QStringList>("texts");
    // Blocks of 100 bytes: 250 reports 100 and 200, and the 50-byte remainder ends the list as
    // complete at 250.
    QTest::newRow("250 bytes") << qint64(250)
                               << QStringList{u"bytes copied  100, of  250"_s,
                                              u"bytes copied  200, of  250"_s,
                                              u"bytes copied  250, complete"_s};
    // 200 divides evenly, so the last block is empty and the completion line repeats 200.
    QTest::newRow("200 bytes: the last block is empty")
        << qint64(200)
        << QStringList{u"bytes copied  100, of  200"_s, u"bytes copied  200, of  200"_s,
                       u"bytes copied  200, complete"_s};
    // Fewer than 100 bytes make no full block, so only the completion line appears.
    QTest::newRow("57 bytes: no full block") << qint64(57) << QStringList{u"bytes copied  57, complete"_s};
}

void TestPictureAssignment::uploadStatusTexts()
{
    QFETCH(qint64, size);
    QFETCH(QStringList, texts);
    QCOMPARE(::uploadStatusTexts(size), texts);
    QCOMPARE(QString::fromUtf16(kUploadNoConnectionText), u"no connection..."_s);
    QCOMPARE(QString::fromUtf16(kUploadErrorText), u"error uploading file, quitting"_s);
}

// QTEST_GUILESS_MAIN uses a QCoreApplication; the QImage and BMP work here needs no GUI
// application.
QTEST_GUILESS_MAIN(TestPictureAssignment)
#include "tst_pictureassignment.moc"
