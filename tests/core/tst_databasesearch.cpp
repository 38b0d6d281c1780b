/*
 * Tests the helpers behind the fencer name, club and country search boxes, using a shared database
 * that initTestCase builds once, along with empty picture, logo and flag files in a temporary
 * documents folder. Each search gives the matching row and a PreviewUpdate that shows a file,
 * clears the preview or keeps it; the country search may also propose completed text and a
 * completion start. Other cases check the text a box is given when it is left, what a click on a
 * list row copies into the boxes, and the default-country helpers. Every case but
 * fencerClickTakesTheClickedFencer uses m_database, so its row order sets the expected rows.
 */
#include "core/app/datafolders.h"
#include "core/database/database.h"
#include "core/database/searchboxes.h"
#include "core/pictures/picturefolderindex.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a fencer entry: fencerNameText gives the text, then come six sub-items in the order the
// reader uses, with the club's first two letters as abbreviation, so "NY Athletic" gets "NY".
DatabaseEntry fencer(const QString &last, const QString &first, const QString &middle, const QString &club,
                     const QString &country)
{
    return {fencerNameText(last, first, middle), {last, first, middle, club, club.left(2), country}};
}

} // namespace

// A small database with pictures, logos and flags on disk.
class TestDatabaseSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void nameBox_data();
    void nameBox();
    void clubBoxShowsLogoByAbbreviation();
    void countryBox_data();
    void countryBox();
    void completesOnLeaving_data();
    void completesOnLeaving();
    void fencerClickCopies();
    void fencerClickTakesTheClickedFencer_data();
    void fencerClickTakesTheClickedFencer();
    void listClickSelectsFirstEqualEntry();
    void defaultCountry();

private:
    void touch(const QString &path);

    // Lives as long as the test object, so the files made in initTestCase remain for every case.
    QTemporaryDir m_dir;
    DataFolders m_folders;
    Database m_database;
};

// Creates an empty file; opening it for writing is enough, and the QFile closes it on return.
void TestDatabaseSearch::touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void TestDatabaseSearch::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The picture, logo and flag folders are derived from the temporary folder, and all three are
    // created before any file is touched.
    m_folders = DataFolders::fromDocuments(m_dir.path());
    for (const QString &path :
         {m_folders.fencerImagesFolder(), m_folders.clubLogosFolder(), m_folders.flagFolder})
        QVERIFY(QDir().mkpath(path));
    // Picture names join last, first and middle name with their blanks removed, as the nameBox
    // rows expect: "de la Cruz", "Ana" gives delaCruzAna.bmp. No picture is made for Zoe.
    touch(m_folders.fencerImagesFolder() + u"SmithJohnA.jpg"_s);
    touch(m_folders.fencerImagesFolder() + u"delaCruzAna.bmp"_s);
    // Club logos are named by abbreviation; flags by the file name in the country entry, with
    // "usa" found as usa.gif.
    touch(m_folders.clubLogosFolder() + u"NY AC.bmp"_s);
    touch(m_folders.flagFolder + u"fra.bmp"_s);
    touch(m_folders.flagFolder + u"usa.gif"_s);
    touch(m_folders.flagFolder + u"unionflag.bmp"_s);

    // Rows: 0 Jones, 1 Smith John A, 2 SMITH Zoe, 3 de la Cruz, 4 an entry with text "," and all
    // its names empty.
    m_database.fencers().addEntries({
        fencer(u"Jones"_s, u"Mary"_s, u""_s, u"Club B"_s, u"Wales"_s),
        fencer(u"Smith"_s, u"John"_s, u"A"_s, u"NY Athletic"_s, u"United States"_s),
        fencer(u"SMITH"_s, u"Zoe"_s, u""_s, u"No Such Club"_s, u"France"_s),
        fencer(u"de la Cruz"_s, u"Ana"_s, u""_s, u"club b"_s, u"Nowhere"_s),
        {u","_s, {u""_s, u""_s, u""_s, u""_s, u""_s, u""_s}},
    });
    // Row 2, "CLUB B", equals row 0 apart from letter case.
    m_database.clubs().addEntries(
        {{u"Club B"_s, {u"CB"_s}}, {u"NY Athletic"_s, {u"NY AC"_s}}, {u"CLUB B"_s, {u"CB2"_s}}});
    // Rows: 0 France, 1 Frankland, whose flag file is never made, 2 United States with a flag name
    // lacking its extension, 3 Wales with a flag named unlike its code.
    m_database.countries().addEntries({{u"France"_s, {u"FRA"_s, u"fra.bmp"_s}},
                                       {u"Frankland"_s, {u"FRK"_s, u"frk.bmp"_s}},
                                       {u"United States"_s, {u"USA"_s, u"usa"_s}},
                                       {u"Wales"_s, {u"WAL"_s, u"unionflag.bmp"_s}}});
}

void TestDatabaseSearch::nameBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("picture"); // "" empties the preview

    // "smi" lands on row 1, the first entry it begins, ahead of SMITH at row 2.
    QTest::newRow("any letter case") << u"smi"_s << 1 << u"SmithJohnA.jpg"_s;
    // The whole text finds row 2, which has no picture, so the preview is cleared.
    QTest::newRow("full text") << u"SMITH, ZOE"_s << 2 << u""_s;
    QTest::newRow("key with blanks removed") << u"de la"_s << 3 << u"delaCruzAna.bmp"_s;
    QTest::newRow("no match") << u"Smyth"_s << -1 << u""_s;
    QTest::newRow("empty box") << u""_s << -1 << u""_s;
    // Its names are all empty: no look-up at all, though a file could be named ".bmp".
    QTest::newRow("fencer without names") << u","_s << 4 << u""_s;
}

void TestDatabaseSearch::nameBox()
{
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(QString, picture);

    // Made before every row; touching the file again only reopens it.
    touch(m_folders.fencerImagesFolder() + u".bmp"_s);
    const BoxSearch search = searchNameBox(m_database.fencers(), PictureFinder(m_folders), text);
    QCOMPARE(search.row, row);
    // An expected empty name means Clear with an empty file; otherwise Show with the full path.
    if (picture.isEmpty())
        QCOMPARE(search.preview, (PreviewUpdate{PreviewUpdate::Action::Clear, {}}));
    else
        QCOMPARE(search.preview,
                 (PreviewUpdate{PreviewUpdate::Action::Show, m_folders.fencerImagesFolder() + picture}));
}

void TestDatabaseSearch::clubBoxShowsLogoByAbbreviation()
{
    // "ny" finds NY Athletic, and its logo is found by the abbreviation "NY AC", not by the club
    // name.
    const BoxSearch ny = searchClubBox(m_database.clubs(), PictureFinder(m_folders), u"ny"_s);
    QCOMPARE(ny.row, 1);
    QCOMPARE(ny.preview,
             (PreviewUpdate{PreviewUpdate::Action::Show, m_folders.clubLogosFolder() + u"NY AC.bmp"_s}));
    // "club" lands on row 0, Club B, whose logo CB was never made, so the preview is cleared.
    const BoxSearch club = searchClubBox(m_database.clubs(), PictureFinder(m_folders), u"club"_s);
    QCOMPARE(club.row, 0);
    QCOMPARE(club.preview.action, PreviewUpdate::Action::Clear);
    QCOMPARE(searchClubBox(m_database.clubs(), PictureFinder(m_folders), u"x"_s).row, -1);
}

void TestDatabaseSearch::countryBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("newText"); // "" for none
    QTest::addColumn<int>("typed");       // the part of newText left unselected
    QTest::addColumn<int>("action");      // PreviewUpdate::Action
    QTest::addColumn<QString>("flag");

    const int keep = int(PreviewUpdate::Action::Keep);
    const int clear = int(PreviewUpdate::Action::Clear);
    const int show = int(PreviewUpdate::Action::Show);
    // "usa" is a country code: the box text becomes "United States", with all of it selected
    // (start 0).
    QTest::newRow("three letters of a code become the name")
        << u"usa"_s << 2 << u"United States"_s << 0 << show << u"usa.gif"_s;
    // "uni" is no code, but it begins unionflag.bmp, so Wales is proposed and its flag shown.
    QTest::newRow("three letters begin a flag name")
        << u"uni"_s << 3 << u"Wales"_s << 0 << show << u"unionflag.bmp"_s;
    // "Fra" is France's code and begins its name, so the first three letters stay as typed and the
    // rest is selected.
    QTest::newRow("code in other letter case") << u"Fra"_s << 0 << u"France"_s << 3 << show << u"fra.bmp"_s;
    QTest::newRow("code beginning its name in any case")
        << u"wAl"_s << 3 << u"Wales"_s << 3 << show << u"unionflag.bmp"_s;
    // Two letters search names only: "wa" finds Wales and shows its flag but proposes no text.
    QTest::newRow("two letters search names only")
        << u"wa"_s << 3 << u""_s << 0 << show << u"unionflag.bmp"_s;
    // "us" begins no country name, so the flag shown before is kept.
    QTest::newRow("two letters of a code only") << u"us"_s << -1 << u""_s << 0 << keep << u""_s;
    // Frankland matches, but its flag file is missing, so the preview is cleared.
    QTest::newRow("name prefix") << u"Frank"_s << 1 << u""_s << 0 << clear << u""_s;
    QTest::newRow("no match keeps the flag") << u"Atlantis"_s << -1 << u""_s << 0 << keep << u""_s;
    QTest::newRow("empty box") << u""_s << -1 << u""_s << 0 << clear << u""_s;
}

void TestDatabaseSearch::countryBox()
{
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(QString, newText);
    QFETCH(int, typed);
    QFETCH(int, action);
    QFETCH(QString, flag);

    const CountryBoxSearch search = searchCountryBox(m_database.countries(), PictureFinder(m_folders), text);
    QCOMPARE(search.row, row);
    QCOMPARE(search.newText.value_or(QString()), newText);
    // completionStart is checked only when new text is proposed.
    if (search.newText)
        QCOMPARE(search.completionStart, typed);
    QCOMPARE(int(search.preview.action), action);
    if (search.preview.action == PreviewUpdate::Action::Show)
        QCOMPARE(search.preview.file, m_folders.flagFolder + flag);
}

void TestDatabaseSearch::completesOnLeaving_data()
{
    QTest::addColumn<int>("box"); // 0 name, 1 club, 2 country
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("completed");

    QTest::newRow("name: prefix becomes the entry") << 0 << u"jon"_s << u"Jones, Mary"_s;
    QTest::newRow("name: unknown text stays") << 0 << u"Smyth"_s << u"Smyth"_s;
    // An empty box gets its placeholder: "- Name", "- Club" or "- Country".
    QTest::newRow("name: empty") << 0 << u""_s << u"- Name"_s;
    QTest::newRow("club: prefix") << 1 << u"ny"_s << u"NY Athletic"_s;
    QTest::newRow("club: unknown text stays") << 1 << u"Zz"_s << u"Zz"_s;
    QTest::newRow("club: empty") << 1 << u""_s << u"- Club"_s;
    QTest::newRow("country: prefix") << 2 << u"fran"_s << u"France"_s;
    // Unlike the other two boxes, the country box replaces unknown text with its placeholder.
    QTest::newRow("country: unknown text") << 2 << u"Atlantis"_s << u"- Country"_s;
    // "WAL" is kept because it begins "Wales"; "FRK" does not begin "Frankland" and gives the
    // placeholder.
    QTest::newRow("country: a code is no name") << 2 << u"WAL"_s << u"Wales"_s;
    QTest::newRow("country: code not beginning a name") << 2 << u"FRK"_s << u"- Country"_s;
    QTest::newRow("country: empty") << 2 << u""_s << u"- Country"_s;
}

void TestDatabaseSearch::completesOnLeaving()
{
    QFETCH(int, box);
    QFETCH(QString, text);
    QFETCH(QString, completed);

    switch (box) {
    case 0:
        QCOMPARE(completeNameBox(m_database.fencers(), text), completed);
        break;
    case 1:
        QCOMPARE(completeClubBox(m_database.clubs(), text), completed);
        break;
    default:
        QCOMPARE(completeCountryBox(m_database.countries(), text), completed);
    }
}

void TestDatabaseSearch::fencerClickCopies()
{
    // Club and country match.
    const FencerClickCopy smith = fencerListClick(m_database, 1);
    // The name text puts the middle name after the first name, following a space.
    QCOMPARE(smith.nameText, u"Smith, John A"_s);
    QCOMPARE(smith.fencerRow, 1);
    QCOMPARE(smith.clubRow, 1);
    QCOMPARE(smith.clubText, u"NY Athletic"_s);
    // Row 2 of the country list, United States.
    QCOMPARE(smith.countryRow, 2);
    QCOMPARE(smith.countryText, u"United States"_s);

    // No such club: the club box and selection stay; the country is copied.
    const FencerClickCopy zoe = fencerListClick(m_database, 2);
    QCOMPARE(zoe.clubRow, -1);
    QVERIFY(zoe.clubText.isEmpty());
    QCOMPARE(zoe.countryText, u"France"_s);

    // The club is matched whole without regard to case; the box takes the
    // entry's own spelling. No country of that name.
    const FencerClickCopy ana = fencerListClick(m_database, 3);
    QCOMPARE(ana.clubRow, 0);
    QCOMPARE(ana.clubText, u"Club B"_s);
    QCOMPARE(ana.countryRow, -1);
}

void TestDatabaseSearch::fencerClickTakesTheClickedFencer_data()
{
    QTest::addColumn<int>("clickedRow");
    QTest::addColumn<int>("firstWithText"); // where the name box's search lands
    QTest::addColumn<QString>("clubText");
    QTest::addColumn<QString>("countryText");

    // Rows 0 and 2 share "Smith, John"; clicking row 2 still copies its own club and country,
    // though a search on its text lands on row 0.
    QTest::newRow("first of two of one name") << 0 << 0 << u"Club B"_s << u"Wales"_s;
    QTest::newRow("second of two of one name") << 2 << 0 << u"NY Athletic"_s << u"France"_s;
    // "Lee, Anna" at row 3 begins "Lee, Anna Maria" at row 1, so the search lands on row 1; club
    // Nowhere is not in the list, so the club text stays empty.
    QTest::newRow("a name the one before begins with") << 3 << 1 << u""_s << u"United States"_s;
}

void TestDatabaseSearch::fencerClickTakesTheClickedFencer()
{
    QFETCH(int, clickedRow);
    QFETCH(int, firstWithText);
    QFETCH(QString, clubText);
    QFETCH(QString, countryText);

    Database database;
    database.fencers().addEntries({
        fencer(u"Smith"_s, u"John"_s, u""_s, u"Club B"_s, u"Wales"_s),
        fencer(u"Lee"_s, u"Anna"_s, u"Maria"_s, u"Club B"_s, u"Wales"_s),
        fencer(u"Smith"_s, u"John"_s, u""_s, u"NY Athletic"_s, u"France"_s),
        fencer(u"Lee"_s, u"Anna"_s, u""_s, u"Nowhere"_s, u"United States"_s),
    });
    database.clubs().addEntries({{u"Club B"_s, {u"CB"_s}}, {u"NY Athletic"_s, {u"NY AC"_s}}});
    database.countries().addEntries({{u"France"_s, {u"FRA"_s, u"fra.bmp"_s}},
                                     {u"United States"_s, {u"USA"_s, u"usa"_s}},
                                     {u"Wales"_s, {u"WAL"_s, u"unionflag.bmp"_s}}});

    const FencerClickCopy copy = fencerListClick(database, clickedRow);
    QCOMPARE(copy.nameText, database.fencers().entry(clickedRow).text);
    // Shows where a prefix search on the copied text would land, unlike the clicked row checked
    // below.
    QCOMPARE(database.fencers().find(copy.nameText, FindIn::Text, FindMatch::Prefix), firstWithText);
    // The fencer clicked stays the one selected, and its own club and country are copied.
    QCOMPARE(copy.clubText, clubText);
    QCOMPARE(copy.clubRow, database.clubs().find(clubText, FindIn::Text, FindMatch::Whole));
    QCOMPARE(copy.countryText, countryText);
    QCOMPARE(copy.countryRow, database.countries().find(countryText, FindIn::Text, FindMatch::Whole));
    QCOMPARE(copy.fencerRow, clickedRow);
}

void TestDatabaseSearch::listClickSelectsFirstEqualEntry()
{
    // Row 2 matches row 0 whole apart from letter case, so the first equal entry, row 0, is
    // selected and its spelling copied.
    const ListClickCopy copy = clubOrCountryListClick(m_database.clubs(), 2); // "CLUB B"
    QCOMPARE(copy.row, 0);
    QCOMPARE(copy.boxText, u"Club B"_s);
    // Wales at row 3 has no earlier equal, so its own row is kept.
    QCOMPARE(clubOrCountryListClick(m_database.countries(), 3).row, 3);
}

void TestDatabaseSearch::defaultCountry()
{
    // Selected row 3 gives Wales; with no selection (-1) there is no default.
    QCOMPARE(defaultCountryFromSelection(m_database.countries(), 3), std::optional<QString>(u"Wales"_s));
    QCOMPARE(defaultCountryFromSelection(m_database.countries(), -1), std::nullopt);
    // The box is not checked for the text "Default Country", for an empty text, or when the second
    // argument is false.
    QVERIFY(!useDefaultCountryChecked(u"Default Country", true));
    QVERIFY(!useDefaultCountryChecked(u"", true));
    QVERIFY(useDefaultCountryChecked(u"Wales", true));
    QVERIFY(!useDefaultCountryChecked(u"Wales", false));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, without widgets.
QTEST_GUILESS_MAIN(TestDatabaseSearch)
#include "tst_databasesearch.moc"
