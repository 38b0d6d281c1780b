/*
 * Checks the competitor editor, which keeps kEditorRows rows of name, club and country boxes
 * beside the competitor records, together with the picture lookup it consults. Each test builds a
 * fresh ListsFixture that owns the editor, the fencer and club database and the picture folders.
 * The tests then drive the editor through selectRow, addToList, removeRow, clearList, toEditor,
 * changeType and applyListRow. They compare the shown rows, the records, the returned search-box
 * steps and the database afterwards. selectRow must come before addToList because the selection
 * names the row that is filled. Both addToList and applyListRow may add clubs and fencers and mark
 * the database unsaved, so counts are taken before each call.
 */
#include "core/lists/competitoreditor.h"
#include "core/lists/picturelookup.h"
#include "core/pictures/picturefolderindex.h"
#include "listsfixture.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Kind = SearchBoxStep::Kind;

// Registering DefaultCountryChoice as a metatype lets addToList_data use it as a QTest column and
// addToList read it back with QFETCH.
Q_DECLARE_METATYPE(DefaultCountryChoice)

class TestCompetitorEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsEmpty();
    // QTest runs typeCycle once for each row that typeCycle_data adds, passing the row's values
    // through QFETCH.
    void typeCycle_data();
    void typeCycle();
    void removeSelectsLowestEmptyRow();
    void clearListResetsAllButSlot16AndIdentifiers();
    void addToList_data();
    void addToList();
    void addToListMovesSelection();
    void addToListBoldMarks_data();
    void addToListBoldMarks();
    void addToListWithoutRowNumberDoesNothing();
    void toEditor();
    void rowStepsAddClubsAndFencers();
    void rowStepsAddNoDuplicateForNameWithoutMiddleName();
    void rowStepsGiveEmptiedRowTheDefaultCountry();
    void pictureLookupFollowsTheKeyRule();
};

namespace {

// Selects the row first, because addToList fills the selected row and then moves the selection on.
// The club and country are known to the fixture database, and the empty choice leaves the default
// country off.
void fill(CompetitorEditor &editor, int row, const QString &name)
{
    editor.selectRow(row);
    editor.addToList({name, u"Club A"_s, u"France"_s}, {});
}

} // namespace

// A fresh editor shows the three placeholders in every row, has type 1 captioned "Unspecified",
// and has row 0 selected.
void TestCompetitorEditor::startsEmpty()
{
    ListsFixture fx;
    for (int r = 0; r < kEditorRows; ++r) {
        const EditorRow &row = fx.editor->row(r);
        QCOMPARE(row, (EditorRow{u"- Name"_s, u"- Club"_s, u"- Country"_s}));
    }
    QCOMPARE(fx.editor->tournamentType(), 1);
    QCOMPARE(fx.editor->typeCaption(), u"Unspecified"_s);
    QCOMPARE(fx.editor->selectedRow(), 0);
}

// Each row gives a starting type, a number of changeType clicks, and the type and caption expected
// afterwards. Rows 1->2, 4->5, 6->7 and 8->1 show single steps around the cycle.
void TestCompetitorEditor::typeCycle_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("caption");

    QTest::newRow("1 -> Pool") << 1 << 1 << 2 << u"Pool"_s;
    QTest::newRow("4 -> DE: Best 2 of 3") << 4 << 1 << 5 << u"DE: Best 2 of 3"_s;
    QTest::newRow("6 -> Team: Best 5 of 9") << 6 << 1 << 7 << u"Team: Best 5 of 9"_s;
    QTest::newRow("Team: All of 9 -> Unspecified") << 8 << 1 << 1 << u"Unspecified"_s;
    // Type 9 lies outside the cycle and wraps to 1 just as 8 does.
    QTest::newRow("9 from a file -> Unspecified") << 9 << 1 << 1 << u"Unspecified"_s;
    // Eight clicks from 3 come back to 3, so the cycle holds the eight types 1 to 8.
    QTest::newRow("eight clicks from 3") << 3 << 8 << 3 << u"DE 3"_s;
    QTest::newRow("eight clicks from 8") << 8 << 8 << 8 << u"Team: All of 9"_s;
    // A type below 1 from a file has no caption: the last one stays.
    QTest::newRow("-3 from a file") << -3 << 1 << -2 << u"DE 2"_s;
}

void TestCompetitorEditor::typeCycle()
{
    QFETCH(int, from);
    QFETCH(int, clicks);
    QFETCH(int, type);
    QFETCH(QString, caption);

    ListsFixture fx;
    // Type 4 is set first so that a caption is already showing. The "-3 from a file" row then sees
    // that caption ("DE 2") survive, because -3 and -2 have none of their own.
    fx.editor->setTournamentType(4);
    fx.editor->setTournamentType(from);
    // Every click is expected to hand focus back to the main window.
    for (int n = 0; n < clicks; ++n)
        QCOMPARE(fx.editor->changeType(), FocusTarget::MainWindow);
    QCOMPARE(fx.editor->tournamentType(), type);
    QCOMPARE(fx.editor->typeCaption(), caption);
}

// Rows 0 to 9 are filled. Removing row 2 selects index 2, the lowest empty row. Removing row 9
// afterwards leaves the selection on index 2, because that is still the lowest empty row.
void TestCompetitorEditor::removeSelectsLowestEmptyRow()
{
    ListsFixture fx;
    for (int r = 0; r < 10; ++r)
        fill(*fx.editor, r, u"Smith, John A"_s);
    // Gives row 9 an identifier before it is removed, to show that removeRow keeps fencingTimeId
    // while clearing the rest of the record.
    fx.editor->competitor(9).fencingTimeId = u"FT9"_s;
    fx.editor->removeRow(2);
    QCOMPARE(fx.editor->selectedRow(), 2);
    fx.editor->removeRow(9);
    // Row number 3 is the lowest empty row, not the one just emptied.
    QCOMPARE(fx.editor->selectedRow(), 2);

    // The removed row goes back to placeholders, and its record gets empty strings and isEmpty -1.
    QCOMPARE(fx.editor->row(9), (EditorRow{u"- Name"_s, u"- Club"_s, u"- Country"_s}));
    const Competitor &c = fx.editor->competitor(9);
    QCOMPARE(c.lastName, QString());
    QCOMPARE(c.clubAbrev, QString());
    QCOMPARE(c.isEmpty, -1);
    QCOMPARE(c.fencingTimeId, u"FT9"_s);
    // Row 8 stays filled and enabled, so removal touches only the row it is given.
    QVERIFY(fx.editor->row(8).enabled);
}

// Fills 12 rows, gives row 3 an identifier and slot 16 a name, and changes the type, the selection
// and the buttons. clearList must then undo all of this except the identifiers and slot 16.
void TestCompetitorEditor::clearListResetsAllButSlot16AndIdentifiers()
{
    ListsFixture fx;
    for (int r = 0; r < 12; ++r)
        fill(*fx.editor, r, u"Smith, John A"_s);
    fx.editor->competitor(3).fencingTimeId = u"FT3"_s;
    fx.editor->competitor(16).lastName = u"Strip"_s;
    fx.editor->competitor(16).isEmpty = 0;
    // Takes a copy of slot 16 before clearing, to compare the whole record afterwards.
    const Competitor slot16 = fx.editor->competitor(16);
    fx.editor->setTournamentType(6);
    fx.editor->selectRow(12);
    // Disables the buttons first, so the check at the end shows that clearList enables them again.
    fx.editor->buttonsEnable(false);

    // clearList returns the steps for the search boxes: clear the three previews, then put back
    // the three placeholders.
    const SearchBoxSteps steps = fx.editor->clearList();

    const SearchBoxSteps expected = {{Kind::ClearFencerPicture, {}}, {Kind::ClearClubLogo, {}},
                                     {Kind::ClearFlag, {}},          {Kind::SetName, u"- Name"_s},
                                     {Kind::SetClub, u"- Club"_s},   {Kind::SetCountry, u"- Country"_s}};
    QCOMPARE(steps, expected);
    for (int r = 0; r < kEditorRows; ++r) {
        QCOMPARE(fx.editor->row(r), (EditorRow{u"- Name"_s, u"- Club"_s, u"- Country"_s}));
        QCOMPARE(fx.editor->competitor(r).lastName, QString());
        QCOMPARE(fx.editor->competitor(r).shortName, QString());
        QCOMPARE(fx.editor->competitor(r).isEmpty, -1);
    }
    // Identifiers survive clearList even though the names around them are reset.
    QCOMPARE(fx.editor->competitor(3).fencingTimeId, u"FT3"_s);
    QCOMPARE(fx.editor->competitor(16), slot16);
    QCOMPARE(fx.editor->tournamentType(), 1);
    QCOMPARE(fx.editor->typeCaption(), u"Unspecified"_s);
    QCOMPARE(fx.editor->selectedRow(), 0);
    QVERIFY(fx.editor->buttonsEnabled());
}

// Each row gives the typed name, club, country and default-country choice, followed by what
// addToList should produce. Record order, as the rows show, is: last, first, middle, short name,
// country code, flag file, club, club abbreviation.
void TestCompetitorEditor::addToList_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("club");
    QTest::addColumn<QString>("country");
    QTest::addColumn<DefaultCountryChoice>("defaultCountry");
    // The row's boxes, the record's eight strings, and the database after it.
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("record");
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<QString>("fencerText");
    QTest::addColumn<QStringList>("fencerColumns");

    // A default-constructed choice is off. Rows that use it expect the typed country to be kept.
    const DefaultCountryChoice off;
    const DefaultCountryChoice germany{true, u"Germany"_s};

    // Fencer, club and country are all known. "Smith, John A" splits at the comma and the next
    // blank into Smith, John and A. The short name is first initial, '.', last name: "J.Smith".
    // France gives FRA and france.bmp, and Club A gives CA. Nothing new is added, so the database
    // stays saved.
    QTest::newRow("all known") << u"Smith, John A"_s << u"Club A"_s << u"France"_s << off
                               << QStringList{u"Smith, John A"_s, u"Club A"_s, u"France"_s}
                               << QStringList{u"Smith"_s, u"John"_s,       u"A"_s,      u"J.Smith"_s,
                                              u"FRA"_s,   u"france.bmp"_s, u"Club A"_s, u"CA"_s}
                               << false << u"Smith, John A"_s
                               << QStringList{u"Smith"_s,  u"John"_s, u"A"_s,
                                              u"Club A"_s, u"CA"_s,   u"France"_s};
    // Only the first blank after the comma splits the name. "Ann Marie Louise" becomes first name
    // "Ann" and middle name "Marie Louise". The unknown fencer is added, which marks the database
    // unsaved.
    QTest::newRow("new fencer, second blank stays in the middle name")
        << u"Brown, Ann Marie Louise"_s << u"Club A"_s << u"Germany"_s << off
        << QStringList{u"Brown, Ann Marie Louise"_s, u"Club A"_s, u"Germany"_s}
        << QStringList{u"Brown"_s, u"Ann"_s,         u"Marie Louise"_s, u"A.Brown"_s,
                       u"GER"_s,   u"germany.bmp"_s, u"Club A"_s,       u"CA"_s}
        << true << u"Brown, Ann Marie Louise"_s
        << QStringList{u"Brown"_s, u"Ann"_s, u"Marie Louise"_s, u"Club A"_s, u"CA"_s, u"Germany"_s};
    // Without a comma the whole text becomes the last name, giving short name ".Van Damme". The
    // club placeholder stays as the record's club with an empty abbreviation. The country
    // placeholder gives an empty code and flag.
    QTest::newRow("new fencer without a comma")
        << u"Van Damme"_s << u"- Club"_s << u"- Country"_s << off
        << QStringList{u"Van Damme"_s, u"- Club"_s, u"- Country"_s}
        << QStringList{u"Van Damme"_s, u""_s, u""_s, u".Van Damme"_s, u""_s, u""_s, u"- Club"_s, u""_s}
        << true << u"Van Damme"_s << QStringList{u"Van Damme"_s, u""_s, u""_s, u""_s, u""_s, u""_s};
    // The name placeholder leaves the name fields empty but still fills club and country from the
    // typed boxes. No fencer is added, and the database stays saved.
    QTest::newRow("name placeholder adds no fencer")
        << u"- Name"_s << u"Club A"_s << u"France"_s << off
        << QStringList{u"- Name"_s, u"Club A"_s, u"France"_s}
        << QStringList{u""_s, u""_s, u""_s, u""_s, u"FRA"_s, u"france.bmp"_s, u"Club A"_s, u"CA"_s} << false
        << u""_s << QStringList{};
    // The typed club is stored with its blanks as the club name, but trimmed to "New Club" as the
    // abbreviation. The new club is added, which marks the database unsaved. The known fencer
    // keeps Club A in the database.
    QTest::newRow("new club keeps its blanks in the name only")
        << u"Smith, John A"_s << u"  New Club "_s << u"France"_s << off
        << QStringList{u"Smith, John A"_s, u"  New Club "_s, u"France"_s}
        << QStringList{u"Smith"_s, u"John"_s,       u"A"_s,           u"J.Smith"_s,
                       u"FRA"_s,   u"france.bmp"_s, u"  New Club "_s, u"New Club"_s}
        << true << u"Smith, John A"_s
        << QStringList{u"Smith"_s, u"John"_s, u"A"_s, u"Club A"_s, u"CA"_s, u"France"_s};
    // With the default on, the unknown "Atlantis" is replaced by Germany in both the box and the
    // record (GER, germany.bmp).
    QTest::newRow("default country on")
        << u"Smith, John A"_s << u"Club A"_s << u"Atlantis"_s << germany
        << QStringList{u"Smith, John A"_s, u"Club A"_s, u"Germany"_s}
        << QStringList{u"Smith"_s, u"John"_s,        u"A"_s,      u"J.Smith"_s,
                       u"GER"_s,   u"germany.bmp"_s, u"Club A"_s, u"CA"_s}
        << false << u"Smith, John A"_s
        << QStringList{u"Smith"_s, u"John"_s, u"A"_s, u"Club A"_s, u"CA"_s, u"France"_s};
    // With the choice off, "Atlantis" stays in the box even though a default country is named, and
    // the unknown country gives an empty code and flag.
    QTest::newRow("default country off")
        << u"Smith, John A"_s << u"Club A"_s << u"Atlantis"_s << DefaultCountryChoice{false, u"Germany"_s}
        << QStringList{u"Smith, John A"_s, u"Club A"_s, u"Atlantis"_s}
        << QStringList{u"Smith"_s, u"John"_s, u"A"_s, u"J.Smith"_s, u""_s, u""_s, u"Club A"_s, u"CA"_s}
        << false << u"Smith, John A"_s
        << QStringList{u"Smith"_s, u"John"_s, u"A"_s, u"Club A"_s, u"CA"_s, u"France"_s};
    // The lower-case typed name is stored capitalised ("Doe", "Jane", "J.Doe"), and "GERMANY" is
    // matched to Germany, while the box keeps the text as typed. The existing fencer's database
    // entry takes the new club and country, which marks the database unsaved.
    QTest::newRow("fencer without club and country gets them")
        << u"doe, jane"_s << u"Thames Blades"_s << u"GERMANY"_s << off
        << QStringList{u"doe, jane"_s, u"Thames Blades"_s, u"GERMANY"_s}
        << QStringList{u"Doe"_s,         u"Jane"_s,          u""_s,  u"J.Doe"_s, u"GER"_s,
                       u"germany.bmp"_s, u"Thames Blades"_s, u"TB"_s}
        << true << u"Doe, Jane"_s
        << QStringList{u"Doe"_s, u"Jane"_s, u""_s, u"Thames Blades"_s, u"TB"_s, u"Germany"_s};
    // A comma after the first name would end up in it; the database files
    // cannot hold one.
    QTest::newRow("second comma in a typed name")
        << u"Rossi, Anna, Maria"_s << u"Club A"_s << u"France"_s << off
        << QStringList{u"Rossi, Anna, Maria"_s, u"Club A"_s, u"France"_s}
        << QStringList{u"Rossi"_s, u"Anna"_s,       u"Maria"_s,  u"A.Rossi"_s,
                       u"FRA"_s,   u"france.bmp"_s, u"Club A"_s, u"CA"_s}
        << true << u"Rossi, Anna, Maria"_s
        << QStringList{u"Rossi"_s, u"Anna"_s, u"Maria"_s, u"Club A"_s, u"CA"_s, u"France"_s};
    // The record takes the typed club and country, but the known fencer's database entry keeps
    // Club A and France, and the database stays saved.
    QTest::newRow("fencer keeps its own club in the database")
        << u"Smith, John A"_s << u"Thames Blades"_s << u"Germany"_s << off
        << QStringList{u"Smith, John A"_s, u"Thames Blades"_s, u"Germany"_s}
        << QStringList{u"Smith"_s,       u"John"_s,          u"A"_s, u"J.Smith"_s, u"GER"_s,
                       u"germany.bmp"_s, u"Thames Blades"_s, u"TB"_s}
        << false << u"Smith, John A"_s
        << QStringList{u"Smith"_s, u"John"_s, u"A"_s, u"Club A"_s, u"CA"_s, u"France"_s};
}

void TestCompetitorEditor::addToList()
{
    QFETCH(QString, name);
    QFETCH(QString, club);
    QFETCH(QString, country);
    QFETCH(DefaultCountryChoice, defaultCountry);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, record);
    QFETCH(bool, unsaved);
    QFETCH(QString, fencerText);
    QFETCH(QStringList, fencerColumns);

    ListsFixture fx;
    // Counts taken before the call let the checks below tell which entries were appended.
    const int fencersBefore = fx.database.fencers().count();
    const int clubsBefore = fx.database.clubs().count();
    fx.editor->selectRow(4);
    const SearchBoxSteps steps = fx.editor->addToList({name, club, country}, defaultCountry);
    // Every data row expects the same reset steps from addToList.
    QCOMPARE(steps, searchBoxReset());

    const EditorRow &row = fx.editor->row(4);
    QCOMPARE((QStringList{row.name, row.club, row.country}), boxes);
    QVERIFY(row.enabled);
    const Competitor &c = fx.editor->competitor(4);
    // listFileValues gives the record's eight list-file strings, in the order used by the "record"
    // column.
    const CompetitorValues values = listFileValues(c);
    QCOMPARE(QStringList(values.begin(), values.end()), record);
    QCOMPARE(c.isEmpty, 0);
    QCOMPARE(fx.database.isUnsaved(), unsaved);

    // An index at or past the old count can only be an appended club. The club placeholder is
    // never expected to be added.
    const bool newClub =
        club != u"- Club" && fx.database.clubs().find(club, FindIn::Text, FindMatch::Whole) >= clubsBefore;
    QCOMPARE(fx.database.clubs().count(), clubsBefore + (newClub ? 1 : 0));
    if (newClub) {
        // The new club's entry holds the typed text, with the trimmed abbreviation record[7] as
        // its only column. For example, "  New Club " gives "New Club".
        QCOMPARE(fx.database.clubs().entry(clubsBefore), (DatabaseEntry{club, {record[7]}}));
    }
    // An empty fencerText marks the placeholder row, where the fencer count must not change.
    if (fencerText.isEmpty()) {
        QCOMPARE(fx.database.fencers().count(), fencersBefore);
    } else {
        // Exactly one entry with this text must exist, so a known fencer is never added a second
        // time.
        QCOMPARE(fx.fencerCount(fencerText), 1);
        const int f = fx.database.fencers().find(fencerText, FindIn::Text, FindMatch::Whole);
        QCOMPARE(fx.database.fencers().entry(f).subItems, fencerColumns);
    }
}

// After a fill, the selection moves to the lowest empty row. Filling row 0 moves it to 1. Filling
// row 5 while row 1 is empty leaves it at 1. Filling row 1 moves it to 2.
void TestCompetitorEditor::addToListMovesSelection()
{
    ListsFixture fx;
    fill(*fx.editor, 0, u"Smith, John A"_s);
    QCOMPARE(fx.editor->selectedRow(), 1);
    fill(*fx.editor, 5, u"Doe, Jane"_s);
    QCOMPARE(fx.editor->selectedRow(), 1);
    // The same fencer twice is allowed.
    fill(*fx.editor, 1, u"Smith, John A"_s);
    QCOMPARE(fx.editor->selectedRow(), 2);
    // Fills every row so that no empty row is left for the selection to move to.
    for (int r = 0; r < kEditorRows; ++r)
        fill(*fx.editor, r, u"Smith, John A"_s);
    // Every row filled: the selection stays on the row just filled.
    fill(*fx.editor, 11, u"Doe, Jane"_s);
    QCOMPARE(fx.editor->selectedRow(), 11);
    QCOMPARE(fx.editor->competitor(11).lastName, u"Doe"_s);
}

// Runs addToListBoldMarks twice: once with no picture finder set, and once with one PictureFinder
// kept for the whole test.
void TestCompetitorEditor::addToListBoldMarks_data()
{
    QTest::addColumn<bool>("keptFinder");
    QTest::newRow("folders read at each click") << false;
    // As the program runs: one finder for the whole run, whose indexes
    // read a folder again only when it changed.
    QTest::newRow("finder kept for the run") << true;
}

void TestCompetitorEditor::addToListBoldMarks()
{
    QFETCH(bool, keptFinder);
    ListsFixture fx;
    // The editor is given the finder's address, so the finder is declared before the editor is
    // used and lives until the test ends.
    const PictureFinder finder(fx.folders);
    if (keptFinder)
        fx.editor->setPictureFinder(&finder);
    // Puts a picture for Smith, a logo for abbreviation CA and the flag france.bmp into the
    // folders, so that all three marks of the first fill are bold.
    ListsFixture::touch(fx.folders.fencerImagesFolder() + u"SMITHJOHNA.jpg"_s);
    ListsFixture::touch(fx.folders.clubLogosFolder() + u"CA.bmp"_s);
    ListsFixture::touch(fx.folders.flagFolder + u"france.bmp"_s);
    // A country without a flag name is never bold, whatever the folder holds.
    ListsFixture::touch(fx.folders.flagFolder + u".bmp"_s);
    // "Nowhere" is not a known country, so its flag name is empty. Together with the ".bmp" file,
    // this shows that an empty flag name matches neither file.
    ListsFixture::touch(fx.folders.flagFolder + u"Nowhere.bmp"_s);

    fx.editor->selectRow(0);
    fx.editor->addToList({u"Smith, John A"_s, u"Club A"_s, u"France"_s}, {});
    QCOMPARE(fx.editor->row(0).nameBold, true);
    QCOMPARE(fx.editor->row(0).clubBold, true);
    QCOMPARE(fx.editor->row(0).countryBold, true);

    // Doe has no picture, Thames Blades (TB) has no logo and Nowhere has no flag name, so no mark
    // is bold.
    fx.editor->selectRow(1);
    fx.editor->addToList({u"Doe, Jane"_s, u"Thames Blades"_s, u"Nowhere"_s}, {});
    QCOMPARE(fx.editor->row(1).nameBold, false);
    QCOMPARE(fx.editor->row(1).clubBold, false);
    QCOMPARE(fx.editor->row(1).countryBold, false);

    // Filling row 0 again with marks that no longer hold switches them off.
    fx.editor->selectRow(0);
    // Refilling row 0 with a competitor that has no pictures must turn off the marks set by the
    // first fill.
    fx.editor->addToList({u"Doe, Jane"_s, u"Thames Blades"_s, u"Nowhere"_s}, {});
    QCOMPARE(fx.editor->row(0).nameBold, false);
    QCOMPARE(fx.editor->row(0).clubBold, false);
    QCOMPARE(fx.editor->row(0).countryBold, false);

    // A picture saved since is seen by the next click.
    ListsFixture::touch(fx.folders.fencerImagesFolder() + u"DOEJANE.bmp"_s);
    // The picture was added after the earlier lookups. In the kept-finder run, the finder must
    // notice that the folder changed.
    fx.editor->selectRow(1);
    fx.editor->addToList({u"Doe, Jane"_s, u"Thames Blades"_s, u"Nowhere"_s}, {});
    QCOMPARE(fx.editor->row(1).nameBold, true);
}

// With selection -1, addToList returns no steps, leaves row 0 on its placeholder and does not mark
// the database.
void TestCompetitorEditor::addToListWithoutRowNumberDoesNothing()
{
    ListsFixture fx;
    fx.editor->selectRow(-1);
    QVERIFY(fx.editor->addToList({u"New, Person"_s, u"New Club"_s, u"France"_s}, {}).isEmpty());
    QCOMPARE(fx.editor->row(0).name, u"- Name"_s);
    QVERIFY(!fx.database.isUnsaved());
}

// toEditor loads a row back into the search boxes, as a list of steps, and selects that row.
void TestCompetitorEditor::toEditor()
{
    ListsFixture fx;
    fx.editor->selectRow(9);
    fx.editor->addToList({u"Smith, John A"_s, u"Club A"_s, u"fra"_s}, {});
    fx.editor->selectRow(10);
    fx.editor->addToList({u"Smith, John A"_s, u"Club A"_s, u"Atlantis"_s}, {});

    // A known country comes back by its database name.
    QCOMPARE(fx.editor->toEditor(9),
             (SearchBoxSteps{
                 {Kind::SetName, u"Smith, John A"_s}, {Kind::SetClub, u"Club A"_s}, {Kind::ClearFlag, {}}}));
    QCOMPARE(fx.editor->selectedRow(), 9);
    QCOMPARE(fx.editor->toEditor(10),
             (SearchBoxSteps{
                 {Kind::SetName, u"Smith, John A"_s}, {Kind::SetClub, u"Club A"_s}, {Kind::ClearFlag, {}}}));
    fx.editor->selectRow(11);
    fx.editor->addToList({u"Unknown, Fencer"_s, u"- Club"_s, u"france"_s}, {});
    // Emptying the fencer database makes row 11's name unknown, so its picture preview is cleared.
    fx.database.fencers().clear();
    // Row 11 has the club placeholder, so no SetClub step is expected. The typed "france" comes
    // back as "France".
    QCOMPARE(fx.editor->toEditor(11), (SearchBoxSteps{{Kind::ClearFencerPicture, {}},
                                                      {Kind::SetName, u"Unknown, Fencer"_s},
                                                      {Kind::SetCountry, u"France"_s}}));
    // An empty row resets the boxes and the previews.
    QCOMPARE(fx.editor->toEditor(3), searchBoxReset());
    QCOMPARE(fx.editor->selectedRow(), 3);
}

// applyListRow fills a row from a record that already holds list-file values. Here the record has
// a lower-case code "ger", an untrimmed club " Far Club " and abbreviation "FC".
void TestCompetitorEditor::rowStepsAddClubsAndFencers()
{
    ListsFixture fx;
    // A picture for this name makes the row's name bold once the lookup is built below.
    ListsFixture::touch(fx.folders.fencerImagesFolder() + u"NewFencerAnn.bmp"_s);
    // The lookup is built after the picture file exists.
    PictureLookup pictures(fx.folders);
    Competitor &c = fx.editor->competitor(2);
    setListFileValues(
        c, {u"New Fencer"_s, u"Ann"_s, u""_s, u"A.New Fencer"_s, u"ger"_s, u""_s, u" Far Club "_s, u"FC"_s});
    fx.editor->applyListRow(2, {}, pictures);

    const EditorRow &row = fx.editor->row(2);
    // With an empty middle name, the box still ends in the blank that separates the first and
    // middle names: "New Fencer, Ann ".
    QCOMPARE(row.name, u"New Fencer, Ann "_s);
    QCOMPARE(row.club, u" Far Club "_s);
    QCOMPARE(row.country, u"Germany"_s);
    QVERIFY(row.enabled);
    QVERIFY(row.nameBold);
    // The code "ger" is upper-cased to GER, giving the country Germany and the flag germany.bmp.
    QCOMPARE(c.countryCode, u"GER"_s);
    QCOMPARE(c.flagFile, u"germany.bmp"_s);
    // The record's abbreviation "FC" is replaced by the trimmed club name "Far Club".
    QCOMPARE(c.clubAbrev, u"Far Club"_s);
    QCOMPARE(c.isEmpty, 0);

    const int club = fx.database.clubs().find(u" Far Club "_s, FindIn::Text, FindMatch::Whole);
    QVERIFY(club >= 0);
    QCOMPARE(fx.database.clubs().entry(club).subItems, QStringList{u"Far Club"_s});
    QVERIFY(fx.database.isUnsaved());

    // The fencer is found under "New Fencer, Ann" without the trailing blank, and both its club
    // columns hold "Far Club".
    const int fencer = fx.database.fencers().find(u"New Fencer, Ann"_s, FindIn::Text, FindMatch::Whole);
    QVERIFY(fencer >= 0);
    QCOMPARE(fx.database.fencers().entry(fencer).subItems,
             (QStringList{u"New Fencer"_s, u"Ann"_s, u""_s, u"Far Club"_s, u"Far Club"_s, u"Germany"_s}));

    // A known club: a fencer alone is added without marking the database.
    fx.database.setUnsaved(false);
    Competitor &d = fx.editor->competitor(3);
    // An unknown code "XYZ" with a known club: only the fencer is new.
    setListFileValues(d, {u"Other"_s, u"Bob"_s, u"C"_s, u""_s, u"XYZ"_s, u""_s, u"Club A"_s, u"CA"_s});
    fx.editor->applyListRow(3, {}, pictures);
    QVERIFY(!fx.database.isUnsaved());
    QCOMPARE(fx.fencerCount(u"Other, Bob C"_s), 1);
    // An unknown code stays in the box; the record's code, and so the new
    // fencer's country, are emptied before the fencer is added.
    QCOMPARE(fx.editor->row(3).country, u"XYZ"_s);
    QCOMPARE(d.countryCode, u""_s);
    const int other = fx.database.fencers().find(u"Other, Bob C"_s, FindIn::Text, FindMatch::Whole);
    QCOMPARE(fx.database.fencers().entry(other).subItems.last(), u""_s);
}

// Applies the same two list rows three times. Doe is already in the database with no middle name,
// and Newer is not.
void TestCompetitorEditor::rowStepsAddNoDuplicateForNameWithoutMiddleName()
{
    ListsFixture fx;
    const int before = fx.database.fencers().count();
    for (int pass = 0; pass < 3; ++pass) {
        // A fresh lookup on each pass, as when a list is read again.
        PictureLookup pictures(fx.folders);
        setListFileValues(fx.editor->competitor(0),
                          {u"Doe"_s, u"Jane"_s, u""_s, u"J.Doe"_s, u""_s, u""_s, u""_s, u""_s});
        setListFileValues(fx.editor->competitor(1),
                          {u"Newer"_s, u"Nell"_s, u""_s, u"N.Newer"_s, u""_s, u""_s, u""_s, u""_s});
        fx.editor->applyListRow(0, {}, pictures);
        fx.editor->applyListRow(1, {}, pictures);
    }
    // The row still shows the name as the list gives it.
    QCOMPARE(fx.editor->row(0).name, u"Doe, Jane "_s);
    QCOMPARE(fx.fencerCount(u"Doe, Jane"_s), 1);
    QCOMPARE(fx.fencerCount(u"Newer, Nell"_s), 1);
    // Only Newer is added, and only once. Doe is matched as "Doe, Jane" even though the row shows
    // "Doe, Jane ".
    QCOMPARE(fx.database.fencers().count(), before + 1);
}

// Rows 0 and 6 are filled, then row 6 is applied with empty values. The row must become empty
// while showing the default country.
void TestCompetitorEditor::rowStepsGiveEmptiedRowTheDefaultCountry()
{
    ListsFixture fx;
    fill(*fx.editor, 0, u"Smith, John A"_s);
    fill(*fx.editor, 6, u"Smith, John A"_s);
    const int fencersBefore = fx.database.fencers().count();
    PictureLookup pictures(fx.folders);
    // An empty list sets all eight list-file strings to empty.
    setListFileValues(fx.editor->competitor(6), {});
    fx.editor->applyListRow(6, {true, u"Germany"_s}, pictures);

    const EditorRow &row = fx.editor->row(6);
    QCOMPARE(row.name, u"- Name"_s);
    QCOMPARE(row.club, u"- Club"_s);
    QCOMPARE(row.country, u"Germany"_s);
    QVERIFY(!row.enabled);
    QCOMPARE(fx.editor->competitor(6).countryCode, u"GER"_s);
    QCOMPARE(fx.editor->competitor(6).isEmpty, -1);
    // Row 6 is empty again, and the lowest empty row is now index 1, so the selection moves there.
    QCOMPARE(fx.editor->selectedRow(), 1);
    // An emptied row adds no fencer.
    QCOMPARE(fx.database.fencers().count(), fencersBefore);

    // Without the default country the emptied row keeps its placeholder.
    setListFileValues(fx.editor->competitor(7), {});
    // Row 7 was never filled, and with the choice off it keeps the country placeholder.
    fx.editor->applyListRow(7, {false, u"Germany"_s}, pictures);
    QCOMPARE(fx.editor->row(7).country, u"- Country"_s);
}

// Fencer pictures match a key against a file's name without its extension, ignoring case.
// "Smith.John.jpg" answers both "smith" and "Smith.John", and the extensionless "SmithJane"
// answers "SMITHJANE". Prefixes ("Smith.Jo", "SmithJ") and the empty key never match. Flags match
// the full file name ignoring case, so "italy.bmp" matches "Italy.BMP" but "italy" does not.
void TestCompetitorEditor::pictureLookupFollowsTheKeyRule()
{
    ListsFixture fx;
    ListsFixture::touch(fx.folders.fencerImagesFolder() + u"Smith.John.jpg"_s);
    ListsFixture::touch(fx.folders.fencerImagesFolder() + u"SmithJane"_s);
    ListsFixture::touch(fx.folders.flagFolder + u"Italy.BMP"_s);
    // mkpath creates a directory named CA.bmp, not a file, so hasClubLogo must reject it.
    QDir().mkpath(fx.folders.clubLogosFolder() + u"CA.bmp"_s);
    PictureLookup pictures(fx.folders);
    QVERIFY(pictures.hasFencerPicture(u"smith"_s));
    QVERIFY(pictures.hasFencerPicture(u"Smith.John"_s));
    QVERIFY(pictures.hasFencerPicture(u"SMITHJANE"_s));
    QVERIFY(!pictures.hasFencerPicture(u"Smith.Jo"_s));
    QVERIFY(!pictures.hasFencerPicture(u"SmithJ"_s));
    QVERIFY(!pictures.hasFencerPicture(u""_s));
    QVERIFY(pictures.hasFlag(u"italy.bmp"_s));
    QVERIFY(!pictures.hasFlag(u"italy"_s));
    QVERIFY(!pictures.hasFlag(u""_s));
    // A folder is no logo.
    QVERIFY(!pictures.hasClubLogo(u"CA"_s));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestCompetitorEditor)
#include "tst_competitoreditor.moc"
