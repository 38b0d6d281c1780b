#pragma once

#include "blocklist.h"
#include "databaseentry.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

#include <optional>
#include <span>
#include <vector>

// The text a column sorts by: letters without regard to case or accents
// (an accented E sorts as E), everything else by character code, which puts
// blanks and punctuation before digits and letters ("Smith, John" before
// "Smithers, Ann"). The same on every machine, whatever its locale.
QString sortText(QStringView text);

// What a find compares the string with: the entry text, or each sub-item.
enum class FindIn
{
    Text,
    SubItems
};
// Whole text (equal) or prefix (the field begins with the string).
enum class FindMatch
{
    Whole,
    Prefix
};

// One database list (fencers, clubs or countries) as the list views show it:
// entries in the list's current order, which a column click may change.
// Every look-up of the program goes through find(), which answers in that
// order, and the writer saves in it.
//
// Sorting: a list is unsorted until its first column click. While sorted it
// keeps itself sorted: an added or replaced entry takes its sorted place
// (after the entries that sort equal), so the view never contradicts its
// header's sort mark. See sortText() for the order; the sort is stable.
//
// The rows live in blocks (see BlockList), each with a case-folded copy of
// its text for the per-keystroke prefix find. All changes of the row order
// go through insertRow(), takeRow() and reorder(), the places the index of
// texts follows.
//
// Views and bulk changes: a list view lays out every row again after any
// change of the rows, so an import that told its views of each record, and
// let them redraw at each of its event pumps, spent most of its time in the
// views. While the views are held (ViewHold), changes reach the list at
// once (finds, counts and entries see them) but the views go on showing the
// list as it was; showChanges(), and the end of the last hold, tell them of
// everything at once, in one layout change, their selection and current
// entry following their entries (an entry removed meanwhile loses them).
// Whatever the views see is self-consistent at every moment, however events
// are pumped during the bulk change.
class DatabaseListModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatabaseListModel)

public:
    // Holds the views of a list for its lifetime; holds nest.
    class ViewHold final
    {
        Q_DISABLE_COPY_MOVE(ViewHold)

    public:
        explicit ViewHold(DatabaseListModel &list) : m_list(list) { m_list.holdViews(); }
        ~ViewHold() { m_list.releaseViews(); }

    private:
        DatabaseListModel &m_list;
    };

    explicit DatabaseListModel(std::span<const DatabaseColumn> columns, QObject *parent = nullptr);
    ~DatabaseListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Sorts by the column in the given order and keeps the list sorted; a
    // column outside the list is ignored. Views that sort by themselves call
    // this; the main window's lists use columnClick() instead.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    std::span<const DatabaseColumn> columns() const { return m_columns; }
    QList<double> columnWidthsTwips(double listWidthTwips, int twipsPerPixelX) const
    {
        return ::columnWidthsTwips(m_columns, listWidthTwips, twipsPerPixelX);
    }

    // What the list holds now; the views may still show an earlier state
    // (see ViewHold), which rowCount() and data() answer with.
    int count() const { return m_rows.size(); }
    const DatabaseEntry &entry(int row) const { return m_rows[row].entry; }
    QString field(int row, int column) const { return entry(row).field(column); }

    // The first row, in the current order, whose text (or one of whose
    // sub-items) equals or begins with the string, letters compared without
    // regard to case; -1 when there is none.
    int find(QStringView text, FindIn where, FindMatch match) const;

    // Adds at the end, or at its sorted place while the list is sorted;
    // returns the row the entry went to.
    int add(DatabaseEntry entry);
    // Many entries at once, as add() would place them one after the other.
    void addEntries(std::vector<DatabaseEntry> entries);
    // Replaces all entries, keeping the sort state (entries sorted if sorted).
    void setEntries(std::vector<DatabaseEntry> entries);
    // Changes an entry; while sorted it moves to its sorted place. Returns
    // the row it ends at.
    int replaceEntry(int row, DatabaseEntry entry);
    void removeEntry(int row);
    void clear();

    // A click on a column header: the sort column clicked again reverses the
    // order; any other column sorts ascending by it.
    void columnClick(int column);
    bool isSorted() const { return m_sorted; }
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    void holdViews();
    void releaseViews();
    // The views see the list as it is now (nothing to do when they do).
    // Anything that maps a view's rows to entries calls this first.
    void showChanges();
    // True while the views show an earlier state of the list.
    bool viewsBehind() const { return m_shown.has_value(); }

Q_SIGNALS:
    // The sort column or order changed (views set their header's sort mark).
    void sortChanged(int column, Qt::SortOrder order);

private:
    struct Row
    {
        DatabaseEntry entry;
        QString foldedText;
        // sortText() of the sort column's field, made once per row while
        // the list is sorted: the sorted insert compares it at every step.
        QString sortKey;
        mutable qint64 order = 0; // grows along the list; see m_index
        quint64 id = 0;           // the entry's identity while the views lag behind
    };
    // A row as the views were last told of it.
    struct ShownRow
    {
        DatabaseEntry entry;
        quint64 id = 0;
    };

    Row makeRow(DatabaseEntry entry);
    static QString sortKey(const Row &r, int column);
    void makeSortKeys(int column);
    const DatabaseEntry &shownEntry(int row) const;
    // True while changes are kept from the views; before the first such
    // change the views' state is kept aside for them.
    bool keepFromViews();
    bool sortsBefore(const QString &keyA, const QString &keyB) const;
    int sortedPlace(const DatabaseEntry &entry) const;
    // Puts the row into the list with an order key and into the index.
    void placeRow(int row, Row r);
    void insertRow(int row, Row r);
    // Gives the row an order key between its neighbours-to-be; false when
    // there is no room left and every key must be renumbered.
    bool takeOrderBetween(int row, Row &r) const;
    Row takeRow(int row);
    // Puts the rows into the new order (new row -> old row) and moves the
    // index keys and the views' indexes with them.
    void reorder(const std::vector<int> &newOrder);
    // The stable sorted order of rows with these sort keys.
    std::vector<int> sortedOrder(const std::vector<const QString *> &keys) const;
    std::vector<int> sortedOrder() const;
    void applySort(int column, Qt::SortOrder order);
    int rowOfOrder(qint64 order) const;
    void indexRow(const Row &r) const;
    void unindexRow(const Row &r);
    // The index is built at the first whole-text find after a bulk change:
    // reading the files at start-up does not wait for it.
    void ensureIndex() const;
    void dropIndex();

    std::span<const DatabaseColumn> m_columns;
    BlockList<Row> m_rows;
    bool m_sorted = false;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    // Folded text -> order keys of the rows holding it: a whole-text find,
    // which the import runs for every record, costs a hash look-up and a
    // binary search instead of a scan. Erasing a row leaves the other keys
    // alone; an insert takes a key between its neighbours, and only when
    // there is none left, or the order changes wholesale, are all renumbered.
    mutable QHash<QString, QList<qint64>> m_index;
    mutable bool m_indexed = false;

    quint64 m_nextId = 1;
    int m_viewHolds = 0;
    // The rows as the views know them, while they lag behind the list.
    std::optional<std::vector<ShownRow>> m_shown;
};
