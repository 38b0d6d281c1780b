#pragma once

#include "blocklist.h"
#include "databaseentry.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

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
class DatabaseListModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatabaseListModel)

public:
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

Q_SIGNALS:
    // The sort column or order changed (views set their header's sort mark).
    void sortChanged(int column, Qt::SortOrder order);

private:
    struct Row
    {
        DatabaseEntry entry;
        QString foldedText;
        qint64 order = 0; // grows along the list; see m_index
    };

    static Row makeRow(DatabaseEntry entry);
    bool sortsBefore(const QString &a, const QString &b) const;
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
    // The stable sorted order of rows with these sort-column texts.
    std::vector<int> sortedOrder(const std::vector<QString> &fields) const;
    std::vector<int> sortedOrder() const;
    void applySort(int column, Qt::SortOrder order);
    int rowOfOrder(qint64 order) const;
    void indexRow(const Row &r);
    void unindexRow(const Row &r);
    void rebuildIndex();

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
    QHash<QString, QList<qint64>> m_index;
};
