/*
 * Checks DatabaseListModel::find for whole, case-folded text against a plain scan from the top,
 * and checks BlockList against a std::vector. Seeded random runs add, remove, replace, sort, set
 * and clear entries. After each step, compareWithScan looks up every text in kTexts plus one
 * absent text, so a gap between the list's index and its rows fails at the step that caused it.
 * The BlockList test runs random inserts and takes through tiny blocks, compares element by
 * element, and compares partitionPoint on sorted contents.
 */
#include "core/database/blocklist.h"
#include "core/database/databaseentry.h"
#include "core/database/databaselistmodel.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Texts that repeat, some only in letter case, so the find has to pick the
// first of several equal rows.
const QStringList kTexts = {u"Smith, John "_s, u"SMITH, JOHN "_s, u"Doe, Jane"_s, u"Club A"_s,
                            u"club a"_s,       u"Zed"_s,          u"m"_s,         u"Ärger"_s};

// The find the index replaces: the first row whose text equals, case folded.
int scanFind(const DatabaseListModel &list, const QString &text)
{
    // Both sides are case folded, so "Club A" and "club a" count as equal and the lowest such row
    // is returned.
    const QString needle = text.toCaseFolded();
    for (int row = 0; row < list.count(); ++row) {
        if (list.entry(row).text.toCaseFolded() == needle)
            return row;
    }
    // -1 when no row matches; find must give the same for "absent".
    return -1;
}

// The two sub-items are the serial and the serial mod 7; for example, serial 10 gives {"10", "3"}.
// The serial tells equal texts apart in crowdedSortedPlace.
DatabaseEntry entry(const QString &text, int serial)
{
    return {text, {QString::number(serial), QString::number(serial % 7)}};
}

} // namespace

class TestImportIndex final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findEqualsScan_data();
    void findEqualsScan();
    void crowdedSortedPlace();
    void blockListMatchesVector_data();
    void blockListMatchesVector();

private:
    static void compareWithScan(const DatabaseListModel &list, const char *step);
};

// QFAIL names the step kind and both results, and returns from this helper at the first text that
// disagrees.
void TestImportIndex::compareWithScan(const DatabaseListModel &list, const char *step)
{
    for (const QString &text : kTexts + QStringList{u"absent"_s}) {
        const int indexed = list.find(text, FindIn::Text, FindMatch::Whole);
        const int scanned = scanFind(list, text);
        if (indexed != scanned)
            QFAIL(qPrintable(u"%1: find(%2) gave %3, the scan %4"_s.arg(QString::fromLatin1(step), text)
                                 .arg(indexed)
                                 .arg(scanned)));
    }
}

void TestImportIndex::findEqualsScan_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("prefill");
    QTest::addColumn<int>("steps");
    // Five seeds start from an empty list and run 600 steps each.
    for (quint32 seed = 1; seed <= 5; ++seed)
        QTest::addRow("seed %u", seed) << seed << 0 << 600;
    // Lists long enough to be held in several blocks.
    QTest::addRow("seed 6, 2500 rows") << 6u << 2500 << 120;
}

void TestImportIndex::findEqualsScan()
{
    QFETCH(quint32, seed);
    QFETCH(int, prefill);
    QFETCH(int, steps);
    QRandomGenerator random(seed);
    DatabaseListModel list(kClubColumns);
    // Draws one of the eight texts, so equal texts recur often.
    const auto someText = [&] {
        return kTexts.at(random.bounded(kTexts.size()));
    };
    // Only rows with n % 5 == 0 take a repeating text, and the rest get distinct "Filler n" texts;
    // 2500 rows give 500 repeating ones.
    for (int n = 0; n < prefill; ++n)
        list.add(entry(n % 5 ? u"Filler %1"_s.arg(n) : someText(), n));
    for (int step = 0; step < steps; ++step) {
        const char *what = "";
        // The draw is 0 to 9: add 3 in 10, remove 2 in 10, and replace, sort, add several, import
        // replace and clear-or-set 1 in 10 each.
        switch (random.bounded(10)) {
        case 0:
        case 1:
        case 2:
            what = "add";
            list.add(entry(someText(), step));
            break;
        case 3:
        case 4:
            what = "remove";
            // Remove and replace act only on a non-empty list, so the drawn row is always in
            // range.
            if (list.count() > 0)
                list.removeEntry(random.bounded(list.count()));
            break;
        case 5:
            what = "replace";
            if (list.count() > 0)
                list.replaceEntry(random.bounded(list.count()), entry(someText(), step));
            break;
        case 6:
            what = "sort";
            // Sorting by column 0 or 1 reorders the rows, and the find must still give the first
            // equal row in the new order.
            list.columnClick(random.bounded(2));
            break;
        case 7:
            what = "add several";
            list.addEntries({entry(someText(), step), entry(someText(), step + 1)});
            break;
        case 8:
            what = "import replace";
            // What the import does: the first equal row goes, the entry is added again.
            if (const QString text = someText(); list.find(text, FindIn::Text, FindMatch::Whole) >= 0)
                list.removeEntry(list.find(text, FindIn::Text, FindMatch::Whole));
            // The entry added draws its own text, which may differ from the one removed.
            list.add(entry(someText(), step));
            break;
        default:
            // Clear is chosen 1 time in 20 within this case, so about once in 200 steps; otherwise
            // the whole list becomes two new entries.
            what = random.bounded(20) == 0 ? "clear" : "set";
            if (what[0] == 'c')
                list.clear();
            else
                list.setEntries({entry(someText(), step), entry(someText(), step)});
            break;
        }
        compareWithScan(list, what);
        // QFAIL only leaves compareWithScan, so the loop checks the failed flag to stop at the
        // first bad step.
        if (QTest::currentTestFailed())
            return;
    }
}

void TestImportIndex::crowdedSortedPlace()
{
    // Equal entries of a sorted list all go to the same place, between the
    // same two neighbours, until the room between them runs out.
    DatabaseListModel list(kClubColumns);
    list.add(entry(u"a"_s, 0));
    list.add(entry(u"z"_s, 0));
    // After sorting by column 0, "a" is row 0 and "z" is row 1 before the crowding starts.
    list.columnClick(0);
    for (int n = 1; n <= 80; ++n) {
        // Odd n adds "m" and even n adds "M", which fold to the same text.
        list.add(entry(n % 2 ? u"m"_s : u"M"_s, n));
        compareWithScan(list, "crowded add");
    }
    // Two border rows plus 80 crowded ones.
    QCOMPARE(list.count(), 82);
    QCOMPARE(list.find(u"m", FindIn::Text, FindMatch::Whole), 1);
    QCOMPARE(list.find(u"z", FindIn::Text, FindMatch::Whole), 81);
    list.removeEntry(1);
    // With row 1 (serial 1) gone, the first equal row must hold serial 2, so equal entries keep
    // the order they were added in.
    QCOMPARE(list.entry(list.find(u"M", FindIn::Text, FindMatch::Whole)).field(1), u"2"_s);
}

void TestImportIndex::blockListMatchesVector_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 4; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

void TestImportIndex::blockListMatchesVector()
{
    // Tiny blocks, so inserts and erases keep splitting and merging them.
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    BlockList<int, 4> blocks;
    std::vector<int> plain;
    for (int step = 0; step < 3000; ++step) {
        const int size = static_cast<int>(plain.size());
        // Grow for a while, then shrink, then grow again.
        const bool grow = (step / 700) % 2 == 0 ? random.bounded(4) != 0 : random.bounded(4) == 0;
        if (grow || size == 0) {
            // The bound includes size, so inserting at the end is covered too.
            const int at = random.bounded(size + 1);
            blocks.insert(at, step);
            plain.insert(plain.begin() + at, step);
        } else {
            const int at = random.bounded(size);
            // take must return the element it removes.
            QCOMPARE(blocks.take(at), plain[static_cast<std::size_t>(at)]);
            plain.erase(plain.begin() + at);
        }
        QCOMPARE(blocks.size(), static_cast<int>(plain.size()));
        if (!plain.empty()) {
            const int probe = random.bounded(static_cast<int>(plain.size()));
            QCOMPARE(blocks[probe], plain[static_cast<std::size_t>(probe)]);
        }
        // Every 100 steps the sorted contents are assigned, and partitionPoint is checked against
        // std::partition_point for a random limit. Values are step numbers below 3000, so the
        // limit can fall anywhere among them.
        if (step % 100 == 0) {
            std::vector<int> sorted = plain;
            std::sort(sorted.begin(), sorted.end());
            blocks.assign(sorted);
            plain = sorted;
            const int limit = random.bounded(3000);
            const auto below = [limit](int v) {
                return v < limit;
            };
            QCOMPARE(
                blocks.partitionPoint(below),
                static_cast<int>(std::partition_point(plain.begin(), plain.end(), below) - plain.begin()));
        }
    }
    // takeAll must give every element in order and leave the list empty.
    QCOMPARE(blocks.takeAll(), plain);
    QVERIFY(blocks.empty());
}

QTEST_GUILESS_MAIN(TestImportIndex)
#include "tst_importindex.moc"
