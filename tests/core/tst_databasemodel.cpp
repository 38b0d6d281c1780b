/*
 * Tests the list models that a Database hands out for fencers, clubs and countries, using only
 * their public calls and the signals that views receive. Each test builds its own Database, so no
 * state is shared between tests. The tests cover column headers, column widths, case-insensitive
 * find, column-click sorting, insertion and replacement positions, removal, and ViewHold batching.
 * QAbstractItemModelTester is attached wherever rows change, so that any inconsistent model signal
 * fails the test.
 */
#include "core/database/database.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a club entry whose text is the name and whose only sub-item is the abbreviation, matching
// the clubs list's two columns.
DatabaseEntry club(const QString &name, const QString &abrev)
{
    return {name, {abrev}};
}

// Reads through count() and entry(), the list's own side, so the result follows the list's current
// order even while a ViewHold keeps views behind.
QStringList texts(const DatabaseListModel &list)
{
    QStringList result;
    for (int row = 0; row < list.count(); ++row)
        result.append(list.entry(row).text);
    return result;
}

// Five clubs with mixed letter case and a repeated text.
void fillClubs(DatabaseListModel &clubs)
{
    // The rows start in this order, from 0 to 4, because nothing is sorted yet. "Club A" and "club
    // a" compare equal when case is ignored, which lets the tests check stable sorting and which
    // match find returns first.
    clubs.addEntries({club(u"Salle Boston"_s, u"SB"_s), club(u"alameda"_s, u"CEA"_s),
                      club(u"Club A"_s, u"CA1"_s), club(u"Boston AC"_s, u"bac"_s),
                      club(u"club a"_s, u"CA2"_s)});
}

// Every row as a view reads it: its columns joined by "|".
QStringList shownRows(const QAbstractItemModel &model)
{
    // Goes through rowCount(), index() and data(), the path a view takes, so under a ViewHold this
    // still returns the old rows.
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList columns;
        for (int column = 0; column < model.columnCount(); ++column)
            columns.append(model.index(row, column).data().toString());
        rows.append(columns.join(u'|'));
    }
    return rows;
}

// Builds the same joined string as shownRows from the list's entries (text, then sub-items), so
// the two are equal exactly when the views have caught up with the list.
QStringList entryRows(const DatabaseListModel &list)
{
    QStringList rows;
    for (int row = 0; row < list.count(); ++row)
        rows.append((QStringList{list.entry(row).text} + list.entry(row).subItems).join(u'|'));
    return rows;
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the test of the same
// name.
class TestDatabaseModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsColumnsAndHeaders();
    void computesColumnWidths_data();
    void computesColumnWidths();
    void finds_data();
    void finds();
    void findsInCurrentOrder();
    void columnClicksToggle();
    void sortKeepsSelection();
    void addsInSortedPlace();
    void addsManyAsOneByOne();
    void replacedEntryMovesToItsPlace();
    void removesAndClears();
    void heldViewsSeeChangesInOneStep_data();
    void heldViewsSeeChangesInOneStep();
};

void TestDatabaseModel::showsColumnsAndHeaders()
{
    Database database;
    DatabaseListModel &fencers = database.fencers();
    // The tester is attached before the add, so the insertion signals are checked too.
    QAbstractItemModelTester tester(&fencers, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fencers.add({u"Smith, John"_s, {u"Smith"_s, u"John"_s, u""_s, u"Club A"_s, u"CA"_s, u"France"_s}});

    QStringList headers;
    for (int column = 0; column < fencers.columnCount(); ++column)
        headers.append(fencers.headerData(column, Qt::Horizontal).toString());
    QCOMPARE(headers, (QStringList{u"Name"_s, u"Last Name"_s, u"First Name"_s, u"Middle Name"_s,
                                   u"Club Name"_s, u"Club Abrev"_s, u"Country"_s}));
    QCOMPARE(database.clubs().headerData(1, Qt::Horizontal).toString(), u"Club Abrev"_s);
    // Countries have a third column, which matches the three widths expected for that list below.
    QCOMPARE(database.countries().headerData(2, Qt::Horizontal).toString(), u"Flag"_s);
    QCOMPARE(fencers.data(fencers.index(0, 0)).toString(), u"Smith, John"_s);
    QCOMPARE(fencers.data(fencers.index(0, FencerField::Country)).toString(), u"France"_s);
    // Entries are not edited in place.
    QVERIFY(!(fencers.flags(fencers.index(0, 0)) & Qt::ItemIsEditable));
}

void TestDatabaseModel::computesColumnWidths_data()
{
    QTest::addColumn<int>("list"); // 0 fencers, 1 clubs, 2 countries
    QTest::addColumn<double>("widthTwips");
    QTest::addColumn<int>("twipsPerPixel");
    QTest::addColumn<QList<double>>("widths");

    // Base width 6000 - 5 * 15 = 5925.
    QTest::newRow("fencers") << 0 << 6000.0 << 15
                             << QList<double>{5925 / 4.0, 5925 / 7.0, 5925 / 7.0, 5925 / 20.0,
                                              5925 / 4.0, 5925 / 8.0, 5925 / 6.0};
    // The base is 4000 - 5 * 15 = 3925, and each column is the base divided by its own factor:
    // 3925 / 2.5 = 1570 for the abbreviation column.
    QTest::newRow("clubs") << 1 << 4000.0 << 15 << QList<double>{3925 / 1.2, 3925 / 2.5};
    // With 12 twips per pixel, the five pixels taken off come to 60 twips, giving a base of 3000 -
    // 60 = 2940.
    QTest::newRow("countries, 12 twips a pixel")
        << 2 << 3000.0 << 12 << QList<double>{2940 / 0.9, 2940 / 2.5, 2940 / 2.0};
    // The base width is whole: 3000.5 - 60 rounds to the even 2940.
    QTest::newRow("fraction of a twip, half to even")
        << 2 << 3000.5 << 12 << QList<double>{2940 / 0.9, 2940 / 2.5, 2940 / 2.0};
}

void TestDatabaseModel::computesColumnWidths()
{
    QFETCH(int, list);
    QFETCH(double, widthTwips);
    QFETCH(int, twipsPerPixel);
    QFETCH(QList<double>, widths);

    Database database;
    // This order must match the 0, 1, 2 codes of the "list" data column.
    const DatabaseListModel *lists[] = {&database.fencers(), &database.clubs(), &database.countries()};
    QCOMPARE(lists[list]->columnWidthsTwips(widthTwips, twipsPerPixel), widths);
}

void TestDatabaseModel::finds_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("inSubItems");
    QTest::addColumn<bool>("prefix");
    QTest::addColumn<int>("row");

    // Rows are fillClubs positions, because the list is unsorted. -1 means no match.
    QTest::newRow("whole text, other case") << u"CLUB A"_s << false << false << 2;
    QTest::newRow("whole text needs all of it") << u"Club"_s << false << false << -1;
    // Only "Boston AC" starts with "bos"; "Salle Boston" at row 0 contains it, but not at the
    // start.
    QTest::newRow("prefix of text") << u"bos"_s << false << true << 3;
    QTest::newRow("prefix longer than any text") << u"Boston AC and more"_s << false << true << -1;
    QTest::newRow("prefix is not a substring") << u"Boston"_s << false << true << 3;
    QTest::newRow("empty prefix: first row") << u""_s << false << true << 0;
    QTest::newRow("sub-item whole, other case") << u"BAC"_s << true << false << 3;
    // "CA1" at row 2 is the first sub-item starting with "ca"; "CEA" at row 1 does not.
    QTest::newRow("sub-item prefix") << u"ca"_s << true << true << 2;
    QTest::newRow("text not searched in sub-items") << u"alameda"_s << true << false << -1;
    QTest::newRow("sub-item not searched in text") << u"CEA"_s << false << false << -1;
}

void TestDatabaseModel::finds()
{
    QFETCH(QString, needle);
    QFETCH(bool, inSubItems);
    QFETCH(bool, prefix);
    QFETCH(int, row);

    Database database;
    fillClubs(database.clubs());
    QCOMPARE(database.clubs().find(needle, inSubItems ? FindIn::SubItems : FindIn::Text,
                                   prefix ? FindMatch::Prefix : FindMatch::Whole),
             row);
}

// find scans in the current display order and returns the first match, so which of the two
// case-equal "Club A" entries it finds depends on the sort.
void TestDatabaseModel::findsInCurrentOrder()
{
    Database database;
    DatabaseListModel &clubs = database.clubs();
    fillClubs(clubs);
    QCOMPARE(clubs.find(u"club A"_s, FindIn::Text, FindMatch::Whole), 2);
    clubs.columnClick(ClubField::Abrev); // bac, CA1, CA2, CEA, SB
    // In ascending abbreviation order CA1 comes before CA2, so the "Club A" entry is found first.
    QCOMPARE(clubs.entry(clubs.find(u"club a"_s, FindIn::Text, FindMatch::Whole)).subItems,
             QStringList{u"CA1"_s});
    clubs.columnClick(ClubField::Abrev); // SB, CEA, CA2, CA1, bac
    QCOMPARE(clubs.entry(clubs.find(u"club a"_s, FindIn::Text, FindMatch::Whole)).subItems,
             QStringList{u"CA2"_s});
}

// The first click on a column sorts it ascending, and each further click on the same column flips
// the order. sortChanged carries the column and the order.
void TestDatabaseModel::columnClicksToggle()
{
    Database database;
    DatabaseListModel &clubs = database.clubs();
    QAbstractItemModelTester tester(&clubs, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fillClubs(clubs);
    QSignalSpy sortChanges(&clubs, &DatabaseListModel::sortChanged);
    // Filling the list does not sort it.
    QVERIFY(!clubs.isSorted());

    // Letter case does not count; equal texts keep their order.
    const QStringList ascending = {u"alameda"_s, u"Boston AC"_s, u"Club A"_s, u"club a"_s, u"Salle Boston"_s};
    // Even in descending order, "Club A" stays ahead of "club a": equal entries keep their
    // insertion order instead of being reversed.
    const QStringList descending = {u"Salle Boston"_s, u"Club A"_s, u"club a"_s, u"Boston AC"_s,
                                    u"alameda"_s};
    clubs.columnClick(ClubField::Text);
    QCOMPARE(texts(clubs), ascending);
    clubs.columnClick(ClubField::Text);
    QCOMPARE(texts(clubs), descending);
    clubs.columnClick(ClubField::Text);
    QCOMPARE(texts(clubs), ascending);
    QCOMPARE(clubs.sortOrder(), Qt::AscendingOrder);

    // Another column starts ascending, whatever the order was.
    clubs.columnClick(ClubField::Text);
    clubs.columnClick(ClubField::Abrev);
    QCOMPARE(clubs.sortColumn(), int(ClubField::Abrev));
    QCOMPARE(clubs.sortOrder(), Qt::AscendingOrder);
    QCOMPARE(texts(clubs),
             (QStringList{u"Boston AC"_s, u"Club A"_s, u"club a"_s, u"alameda"_s, u"Salle Boston"_s}));

    // Five clicks give five signals. Entry 1 is the second click (column 0, descending); the last
    // is the switch to the abbreviation column.
    QCOMPARE(sortChanges.size(), 5);
    QCOMPARE(sortChanges.at(1), (QVariantList{0, QVariant::fromValue(Qt::DescendingOrder)}));
    QCOMPARE(sortChanges.last(), (QVariantList{1, QVariant::fromValue(Qt::AscendingOrder)}));

    // A column the list does not have changes nothing.
    clubs.columnClick(2);
    QCOMPARE(sortChanges.size(), 5);
}

void TestDatabaseModel::sortKeepsSelection()
{
    Database database;
    DatabaseListModel &clubs = database.clubs();
    fillClubs(clubs);
    // After the ascending text sort, "club a" follows its equal "Club A" and lands on row 3; the
    // persistent index moves with it and keeps its column.
    const QPersistentModelIndex selected(clubs.index(4, 1)); // "club a", CA2
    clubs.columnClick(ClubField::Text);
    QCOMPARE(selected.row(), 3);
    QCOMPARE(selected.column(), 1);
    QCOMPARE(selected.data().toString(), u"CA2"_s);
}

void TestDatabaseModel::addsInSortedPlace()
{
    Database database;
    DatabaseListModel &clubs = database.clubs();
    QAbstractItemModelTester tester(&clubs, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fillClubs(clubs);
    // With no sort, an added entry is appended and add returns its row, here 5.
    QCOMPARE(clubs.add(club(u"Zeta"_s, u"Z"_s)), 5); // unsorted: at the end

    clubs.columnClick(ClubField::Text);
    // After the entries that sort equal.
    QCOMPARE(clubs.add(club(u"CLUB A"_s, u"CA3"_s)), 4);
    QCOMPARE(clubs.add(club(u"Aardvark"_s, u"AA"_s)), 0);
    // Rows are now Aardvark, alameda, Boston AC, Club A, club a, CLUB A; "Épée Club" sorts as E
    // and lands after them, at row 6.
    QCOMPARE(clubs.add(club(u"\u00c9p\u00e9e Club"_s, u"EC"_s)), 6); // an accent sorts with its letter

    clubs.columnClick(ClubField::Text); // descending
    // The descending order is Zeta, Salle Boston, Épée Club, then "Club B" goes ahead of the three
    // equal "Club A" entries, which keep their order.
    QCOMPARE(clubs.add(club(u"Club B"_s, u"CB"_s)), 3);
    QCOMPARE(texts(clubs).mid(1, 6), (QStringList{u"Salle Boston"_s, u"\u00c9p\u00e9e Club"_s, u"Club B"_s,
                                                  u"Club A"_s, u"club a"_s, u"CLUB A"_s}));
}

// Checks that addEntries on a sorted list places each entry exactly where successive add calls
// would, including entries that tie with existing ones. This needs operator== on DatabaseEntry.
void TestDatabaseModel::addsManyAsOneByOne()
{
    const std::vector<DatabaseEntry> more = {club(u"club A"_s, u"N1"_s), club(u"Able"_s, u"N2"_s),
                                             club(u"CLUB a"_s, u"N3"_s), club(u"Zed"_s, u"N4"_s)};
    Database one;
    Database many;
    for (Database *database : {&one, &many}) {
        fillClubs(database->clubs());
        database->clubs().columnClick(ClubField::Text);
    }
    for (const DatabaseEntry &entry : more)
        one.clubs().add(entry);
    many.clubs().addEntries(more);

    for (int row = 0; row < one.clubs().count(); ++row)
        QCOMPARE(many.clubs().entry(row), one.clubs().entry(row));
    QCOMPARE(many.clubs().count(), 9);
}

void TestDatabaseModel::replacedEntryMovesToItsPlace()
{
    Database database;
    DatabaseListModel &clubs = database.clubs();
    QAbstractItemModelTester tester(&clubs, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fillClubs(clubs);
    // With no sort, a replaced entry keeps its row whatever its new text.
    QCOMPARE(clubs.replaceEntry(0, club(u"Salle Boston"_s, u"SB2"_s)), 0); // unsorted: stays

    clubs.columnClick(ClubField::Text); // alameda, Boston AC, Club A, club a, Salle Boston
    const QPersistentModelIndex selected(clubs.index(1, 0));
    // "Zulu" sorts last, so the entry moves from row 1 to row 4, and the persistent index follows
    // it.
    QCOMPARE(clubs.replaceEntry(1, club(u"Zulu"_s, u"Z"_s)), 4);
    QCOMPARE(selected.row(), 4);
    QCOMPARE(clubs.replaceEntry(4, club(u"Aaron"_s, u"A"_s)), 0);
    QCOMPARE(selected.row(), 0);
    // "Club A" at row 2 replaced by an equal text stays at row 2, rather than being moved after
    // "club a" as a fresh add would be.
    QCOMPARE(clubs.replaceEntry(2, club(u"Club A"_s, u"CA9"_s)), 2); // its place already
    QCOMPARE(texts(clubs),
             (QStringList{u"Aaron"_s, u"alameda"_s, u"Club A"_s, u"club a"_s, u"Salle Boston"_s}));
}

void TestDatabaseModel::removesAndClears()
{
    Database database;
    DatabaseListModel &clubs = database.clubs();
    QAbstractItemModelTester tester(&clubs, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fillClubs(clubs);
    clubs.removeEntry(2);
    // Removing row 2 shifts "club a" up from row 4 to row 3.
    QCOMPARE(clubs.find(u"club a"_s, FindIn::Text, FindMatch::Whole), 3);
    clubs.columnClick(ClubField::Text);
    clubs.clear();
    QCOMPARE(clubs.count(), 0);
    // On an empty list, even the empty prefix finds nothing, unlike the row 0 it gives when the
    // list has entries.
    QCOMPARE(clubs.find(u""_s, FindIn::Text, FindMatch::Prefix), -1);
    // The sort survives the emptying; later entries still take their place.
    clubs.add(club(u"b"_s, {}));
    QCOMPARE(clubs.add(club(u"a"_s, {})), 0);
}

void TestDatabaseModel::heldViewsSeeChangesInOneStep_data()
{
    QTest::addColumn<bool>("sorted");
    QTest::newRow("list order") << false;
    QTest::newRow("sorted") << true;
}

// Changes made while any ViewHold is alive go to the list at once, but reach views only as one
// layoutChanged when the outermost hold ends. Row signals, dataChanged and modelReset are never
// emitted for them.
void TestDatabaseModel::heldViewsSeeChangesInOneStep()
{
    QFETCH(bool, sorted);
    Database database;
    DatabaseListModel &clubs = database.clubs();
    fillClubs(clubs); // Salle Boston, alameda, Club A, Boston AC, club a
    if (sorted)
        clubs.columnClick(ClubField::Text);
    // The tester is attached after the setup, so its checks start from a settled model.
    QAbstractItemModelTester tester(&clubs, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QStringList before = shownRows(clubs);
    // A view's selection and current entry are persistent indexes.
    const auto rowOf = [&clubs](const QString &text) {
        return clubs.find(text, FindIn::Text, FindMatch::Whole);
    };
    const QPersistentModelIndex boston(clubs.index(rowOf(u"Boston AC"_s), 1));
    const QPersistentModelIndex alameda(clubs.index(rowOf(u"alameda"_s), 0));
    const QPersistentModelIndex salle(clubs.index(rowOf(u"Salle Boston"_s), 0));
    int notices = 0;
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&clubs, signal, this, [&notices] { ++notices; });
    connect(&clubs, &QAbstractItemModel::rowsMoved, this, [&notices] { ++notices; });
    connect(&clubs, &QAbstractItemModel::dataChanged, this, [&notices] { ++notices; });
    connect(&clubs, &QAbstractItemModel::modelReset, this, [&notices] { ++notices; });
    QSignalSpy layouts(&clubs, &QAbstractItemModel::layoutChanged);

    {
        DatabaseListModel::ViewHold hold(clubs);
        DatabaseListModel::ViewHold nested(clubs);
        clubs.add(club(u"Aardvark"_s, u"AA"_s));
        clubs.removeEntry(rowOf(u"alameda"_s));
        clubs.replaceEntry(rowOf(u"Salle Boston"_s), club(u"Zulu Salle"_s, u"ZS"_s));
        clubs.addEntries({club(u"Bravo"_s, u"B"_s), club(u"Yankee"_s, u"Y"_s)});
        clubs.removeEntry(rowOf(u"Bravo"_s));

        // The list has changed; its views still see it as it was.
        QCOMPARE(clubs.count(), 6);
        QCOMPARE(rowOf(u"alameda"_s), -1);
        QVERIFY(clubs.viewsBehind());
        QCOMPARE(shownRows(clubs), before);
        QCOMPARE(notices, 0);
        QCOMPARE(layouts.size(), 0);
        // A persistent index still reads the view side until the layout change.
        QCOMPARE(boston.data().toString(), u"bac"_s);
    }

    // One layout change shows it all; the persistent indexes go with their
    // entries, and the removed entry's become invalid.
    QVERIFY(!clubs.viewsBehind());
    QCOMPARE(notices, 0);
    QCOMPARE(layouts.size(), 1);
    QCOMPARE(shownRows(clubs), entryRows(clubs));
    QCOMPARE(boston.row(), rowOf(u"Boston AC"_s));
    QCOMPARE(boston.column(), 1);
    QCOMPARE(boston.data().toString(), u"bac"_s);
    QVERIFY(!alameda.isValid());
    QCOMPARE(salle.row(), rowOf(u"Zulu Salle"_s));
    if (sorted)
        QCOMPARE(texts(clubs), (QStringList{u"Aardvark"_s, u"Boston AC"_s, u"Club A"_s, u"club a"_s,
                                            u"Yankee"_s, u"Zulu Salle"_s}));
    else
        QCOMPARE(texts(clubs), (QStringList{u"Zulu Salle"_s, u"Club A"_s, u"Boston AC"_s, u"club a"_s,
                                            u"Aardvark"_s, u"Yankee"_s}));

    // Without a hold, changes reach the views at once, as before.
    clubs.removeEntry(0);
    QCOMPARE(notices, 1);
    QCOMPARE(shownRows(clubs), entryRows(clubs));

    // A hold whose list did not change tells the views nothing; a hold over
    // an emptying shows it as one layout change too.
    {
        // An empty hold emits no layoutChanged.
        DatabaseListModel::ViewHold hold(clubs);
    }
    QCOMPARE(layouts.size(), 1);
    {
        DatabaseListModel::ViewHold hold(clubs);
        clubs.clear();
        // clear under a hold is not shown yet: views still see five rows.
        QCOMPARE(clubs.rowCount(), 5);
        // showChanges flushes the pending changes in the middle of the hold, which is the second
        // layout change. The add after it stays hidden until the hold ends, which gives the third.
        clubs.showChanges();
        QCOMPARE(clubs.rowCount(), 0);
        clubs.add(club(u"Kilo"_s, u"K"_s));
        QCOMPARE(clubs.rowCount(), 0);
    }
    QCOMPARE(layouts.size(), 3);
    QCOMPARE(shownRows(clubs), QStringList{u"Kilo|K"_s});
    QVERIFY(!boston.isValid());
    // The clear was shown through layout changes, not modelReset, so the notice count is still 1.
    QCOMPARE(notices, 1);
}

// The model tests need no GUI, so a core-only application object is enough; the moc include is
// required because the Q_OBJECT class lives in this .cpp file.
QTEST_GUILESS_MAIN(TestDatabaseModel)
#include "tst_databasemodel.moc"
