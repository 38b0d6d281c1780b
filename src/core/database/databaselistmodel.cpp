/*
 * Serves one database list to Qt views as a table, keeping each row's entry with a case-folded
 * copy of its text, a sort key, an order key and an identity number in a BlockList. Every change
 * of the row order passes through insertRow(), takeRow() or reorder(), which keep the hash index
 * of folded texts used by whole-text finds in step, or drop it so that ensureIndex() rebuilds it
 * at the next such find. While views are held, the first change copies the rows into m_shown, and
 * rowCount() and data() answer from that copy until showChanges() moves the views' selections by
 * identity and sends one layout change. Sorting makes one key per row, stable-sorts on a packed
 * head of each key, and places added or edited entries after the entries that sort equal.
 */
#include "databaselistmodel.h"

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

// Room for about twenty halvings between neighbours before a renumbering.
constexpr qint64 kOrderGap = qint64(1) << 20;

// QString::toCaseFolded() without its table look-ups for the common text of
// ASCII letters only (case folding is then lowering A to Z), sharing a text
// that has no capital: reading a large file folds every name.
QString caseFolded(const QString &text)
{
    // Any character at or above 0x80 hands the whole text to Qt's full folding; otherwise the loop
    // only notes whether a capital A to Z occurs.
    bool capitals = false;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return text.toCaseFolded();
        capitals = capitals || (c >= u'A' && c <= u'Z');
    }
    // With no capital the input string itself is returned, so the folded copy shares its data
    // through Qt's implicit sharing.
    if (!capitals)
        return text;
    QString folded = text;
    for (QChar &c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return folded;
}

} // namespace

QString sortText(QStringView text)
{
    // Pure ASCII needs only case folding; other text is decomposed (NFD) so that an accent becomes
    // a separate non-spacing mark, which is removed before folding: "É" becomes "E" plus a
    // combining acute, then "E", then "e".
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return caseFolded(text.toString());
    QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    decomposed.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return decomposed.toCaseFolded();
}

DatabaseListModel::DatabaseListModel(std::span<const DatabaseColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(columns)
{
}

DatabaseListModel::~DatabaseListModel() = default;

int DatabaseListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // While the views lag behind, they are given the size of the kept copy, so they never ask for
    // rows it lacks.
    return m_shown ? static_cast<int>(m_shown->size()) : count();
}

int DatabaseListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DatabaseListModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against rowCount(), which is the size of the kept copy while the views
    // lag, matching the rows that shownEntry() reads.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role != Qt::DisplayRole)
        return {};
    return shownEntry(index.row()).field(index.column());
}

const DatabaseEntry &DatabaseListModel::shownEntry(int row) const
{
    return m_shown ? (*m_shown)[static_cast<std::size_t>(row)].entry : m_rows[row].entry;
}

QVariant DatabaseListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(m_columns.size()))
        return {};
    return m_columns[static_cast<std::size_t>(section)].header.toString();
}

Qt::ItemFlags DatabaseListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

int DatabaseListModel::find(QStringView text, FindIn where, FindMatch match) const
{
    // Text finds compare the folded copies; sub-item finds use Qt's case-insensitive comparison on
    // each item as it is stored.
    if (where == FindIn::Text) {
        // The folded copies make this a plain comparison per row.
        const QString needle = caseFolded(text.toString());
        if (match == FindMatch::Whole) {
            ensureIndex();
            const auto found = m_index.constFind(needle);
            if (found == m_index.cend() || found->isEmpty())
                return -1;
            // A text may be held by several rows; the smallest order key is the earliest of them,
            // because the keys grow along the list while it is indexed, and rowOfOrder() turns
            // that key back into a row.
            return rowOfOrder(*std::min_element(found->cbegin(), found->cend()));
        }
        return m_rows.findIf([&needle](const Row &r) { return r.foldedText.startsWith(needle); });
    }
    return m_rows.findIf([text, match](const Row &r) {
        for (const QString &item : r.entry.subItems) {
            const bool hit = match == FindMatch::Whole ? item.compare(text, Qt::CaseInsensitive) == 0
                                                       : item.startsWith(text, Qt::CaseInsensitive);
            if (hit)
                return true;
        }
        return false;
    });
}

DatabaseListModel::Row DatabaseListModel::makeRow(DatabaseEntry entry)
{
    // Each new row takes a fresh id, so ids are never shared between rows made by the same list;
    // its order key is set when the row is placed.
    Row row{std::move(entry), {}, {}, 0, m_nextId++};
    row.foldedText = caseFolded(row.entry.text);
    // Unsorted lists leave the key empty; applySort() makes the keys of every row when sorting
    // starts.
    if (m_sorted)
        row.sortKey = sortKey(row, m_sortColumn);
    return row;
}

bool DatabaseListModel::keepFromViews()
{
    // Only the first change while held copies the rows; later changes reuse that copy, so it keeps
    // the state the views were last told of.
    if (m_viewHolds == 0)
        return false;
    if (!m_shown) {
        std::vector<ShownRow> shown;
        shown.reserve(static_cast<std::size_t>(count()));
        m_rows.forEach([&shown](const Row &r) { shown.push_back({r.entry, r.id}); });
        m_shown = std::move(shown);
    }
    return true;
}

QString DatabaseListModel::sortKey(const Row &r, int column)
{
    // An ASCII text's sort text is its folded text: share it.
    if (column == 0 &&
        std::all_of(r.entry.text.cbegin(), r.entry.text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return r.foldedText;
    return sortText(r.entry.field(column));
}

void DatabaseListModel::makeSortKeys(int column)
{
    if (column == 0) {
        m_rows.forEach([](Row &r) { r.sortKey = sortKey(r, 0); });
        return;
    }
    // Sub-items read from a file share one string per distinct text (clubs,
    // countries, common names): each gets its sort text once. The rows keep
    // the strings alive, so their characters' address stands for their text.
    QHash<std::pair<const QChar *, qsizetype>, QString> made;
    // Example: 400 fencers whose club field is one interned "Foo" string get a single sortText()
    // call. Equal texts in separate buffers get separate entries, which only costs time.
    m_rows.forEach([column, &made](Row &r) {
        const QString field = r.entry.field(column);
        const std::pair text{field.constData(), field.size()};
        auto found = made.constFind(text);
        if (found == made.cend())
            found = made.insert(text, sortText(field));
        r.sortKey = *found;
    });
}

bool DatabaseListModel::sortsBefore(const QString &keyA, const QString &keyB) const
{
    // Descending swaps the arguments, so equal keys still sort before each other in neither
    // direction, and insertion after equals keeps holding.
    return m_sortOrder == Qt::AscendingOrder ? keyA < keyB : keyB < keyA;
}

int DatabaseListModel::sortedPlace(const DatabaseEntry &entry) const
{
    // After every row that sorts before or equal to the entry.
    const QString key = sortText(entry.field(m_sortColumn));
    // Example, ascending keys "a", "b", "b", "c" and a new key "b": the predicate holds for the
    // first three rows, so the entry goes to row 3, after both "b" rows.
    return m_rows.partitionPoint([this, &key](const Row &r) { return !sortsBefore(key, r.sortKey); });
}

bool DatabaseListModel::takeOrderBetween(int row, Row &r) const
{
    const bool hasPrevious = row > 0;
    const bool hasNext = row < m_rows.size();
    if (hasPrevious && hasNext) {
        const qint64 previous = m_rows[row - 1].order;
        const qint64 next = m_rows[row].order;
        // Example: neighbours 0 and 1048576 give 524288. Once the gap shrinks to 1, the midpoint
        // equals the previous key and false is returned.
        r.order = previous + (next - previous) / 2;
        return next - previous >= 2;
    }
    // At either end the key lies one full gap beyond the neighbour; with no neighbours the row
    // keeps the order key it came with.
    if (hasPrevious)
        r.order = m_rows[row - 1].order + kOrderGap;
    else if (hasNext)
        r.order = m_rows[row].order - kOrderGap;
    return true;
}

void DatabaseListModel::placeRow(int row, Row r)
{
    // Without an index the order keys are not read; ensureIndex() renumbers every row before they
    // are used.
    if (!m_indexed) {
        m_rows.insert(row, std::move(r));
        return;
    }
    const bool room = takeOrderBetween(row, r);
    m_rows.insert(row, std::move(r));
    // A row without room shares its neighbour's key, so the index is dropped rather than left with
    // keys that no longer grow along the list.
    if (room)
        indexRow(m_rows[row]);
    else
        dropIndex(); // renumbered at the next find
}

void DatabaseListModel::insertRow(int row, Row r)
{
    // While held, views get no insert notice; showChanges() reports the change later together with
    // the rest.
    if (keepFromViews()) {
        placeRow(row, std::move(r));
        return;
    }
    beginInsertRows({}, row, row);
    placeRow(row, std::move(r));
    endInsertRows();
}

DatabaseListModel::Row DatabaseListModel::takeRow(int row)
{
    const bool quiet = keepFromViews();
    // The row leaves the index while it is still in the list with its order key.
    if (m_indexed)
        unindexRow(m_rows[row]);
    if (quiet)
        return m_rows.take(row);
    beginRemoveRows({}, row, row);
    Row taken = m_rows.take(row);
    endRemoveRows();
    return taken;
}

int DatabaseListModel::add(DatabaseEntry entry)
{
    // The row is chosen before the insert, so it is the row returned to the caller.
    const int row = m_sorted ? sortedPlace(entry) : count();
    insertRow(row, makeRow(std::move(entry)));
    return row;
}

void DatabaseListModel::addEntries(std::vector<DatabaseEntry> entries)
{
    if (entries.empty())
        return;
    const bool quiet = keepFromViews();
    const int first = count();
    // The views are told of the new rows at the end of the list first; a sorted list then moves
    // them in the layout change sent by reorder().
    if (!quiet)
        beginInsertRows({}, first, first + static_cast<int>(entries.size()) - 1);
    std::vector<Row> rows = m_rows.takeAll();
    rows.reserve(rows.size() + entries.size());
    for (DatabaseEntry &entry : entries)
        rows.push_back(makeRow(std::move(entry)));
    m_rows.assign(std::move(rows));
    // The appended rows still have order key 0, so the index would no longer match them.
    dropIndex();
    if (!quiet)
        endInsertRows();
    // A stable sort of the old rows followed by the new ones places each new
    // entry exactly where add() would have put it.
    if (m_sorted)
        reorder(sortedOrder());
}

void DatabaseListModel::setEntries(std::vector<DatabaseEntry> entries)
{
    const bool quiet = keepFromViews();
    if (!quiet)
        beginResetModel();
    std::vector<Row> rows;
    rows.reserve(entries.size());
    for (DatabaseEntry &entry : entries)
        rows.push_back(makeRow(std::move(entry)));
    // Sorting before the rows enter the list means the views see the sorted list in a single
    // reset. The key pointers refer to elements of rows, which is not changed again until after
    // sortedOrder() returns.
    if (m_sorted) {
        std::vector<const QString *> keys;
        keys.reserve(rows.size());
        for (const Row &r : rows)
            keys.push_back(&r.sortKey);
        const std::vector<int> order = sortedOrder(keys);
        std::vector<Row> sorted;
        sorted.reserve(rows.size());
        for (const int from : order)
            sorted.push_back(std::move(rows[static_cast<std::size_t>(from)]));
        rows = std::move(sorted);
    }
    m_rows.assign(std::move(rows));
    dropIndex();
    if (!quiet)
        endResetModel();
}

int DatabaseListModel::replaceEntry(int row, DatabaseEntry entry)
{
    const bool quiet = keepFromViews();
    Row &changed = m_rows[row];
    if (m_indexed)
        unindexRow(changed);
    const qint64 order = changed.order;
    // Still the same entry to a view that lags behind.
    const quint64 id = changed.id;
    // makeRow() draws a new id and sort key; the old order key and id are put back so that the
    // index place and the views' identity of the entry survive the edit.
    changed = makeRow(std::move(entry));
    changed.order = order;
    changed.id = id;
    if (m_indexed)
        indexRow(changed);
    if (!quiet)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    if (!m_sorted)
        return row;

    const QString key = m_rows[row].sortKey;
    auto before = [this](const QString &a, const QString &b) {
        return sortsBefore(a, b);
    };
    // An edit that leaves the entry in order does not move it.
    const bool fitsAfterPrevious = row == 0 || !before(key, m_rows[row - 1].sortKey);
    const bool fitsBeforeNext = row == count() - 1 || !before(m_rows[row + 1].sortKey, key);
    if (fitsAfterPrevious && fitsBeforeNext)
        return row;

    // Its sorted place as a position in the list without it.
    int low = 0;
    int high = count() - 1;
    while (low < high) {
        const int mid = (low + high) / 2;
        const int other = mid < row ? mid : mid + 1;
        if (before(key, m_rows[other].sortKey))
            high = mid;
        else
            low = mid + 1;
    }
    const int place = low;
    if (place == row)
        return row;
    // Qt counts the destination in the list before the move.
    const int destination = place < row ? place : place + 1;
    if (!quiet)
        beginMoveRows({}, row, row, {}, destination);
    Row moved = m_rows.take(row);
    // The row was indexed at its old key just above; it is unindexed before placeRow() gives it a
    // new key and indexes it again.
    if (m_indexed)
        unindexRow(moved);
    placeRow(place, std::move(moved));
    if (!quiet)
        endMoveRows();
    return place;
}

void DatabaseListModel::removeEntry(int row)
{
    takeRow(row);
}

void DatabaseListModel::clear()
{
    const bool quiet = keepFromViews();
    if (!quiet)
        beginResetModel();
    m_rows.clear();
    dropIndex();
    if (!quiet)
        endResetModel();
}

std::vector<int> DatabaseListModel::sortedOrder() const
{
    std::vector<const QString *> keys;
    keys.reserve(static_cast<std::size_t>(count()));
    m_rows.forEach([&keys](const Row &r) { keys.push_back(&r.sortKey); });
    return sortedOrder(keys);
}

std::vector<int> DatabaseListModel::sortedOrder(const std::vector<const QString *> &keys) const
{
    // The first four characters of each key packed into a number settle
    // most comparisons without reading the strings again; equal heads fall
    // back on the whole keys. Both orders agree: a shorter key pads with
    // the lowest value, as a prefix sorts first.
    struct Item
    {
        quint64 head;
        int row;
    };
    std::vector<Item> items;
    items.reserve(keys.size());
    for (std::size_t row = 0; row < keys.size(); ++row) {
        const QString &key = *keys[row];
        quint64 head = 0;
        for (qsizetype i = 0; i < 4; ++i)
            head = (head << 16) | (i < key.size() ? key[i].unicode() : 0u);
        items.push_back({head, static_cast<int>(row)});
    }
    const bool ascending = m_sortOrder == Qt::AscendingOrder;
    // The stable sort keeps rows with equal keys in their current relative order in both
    // directions.
    std::stable_sort(items.begin(), items.end(), [&keys, ascending](const Item &a, const Item &b) {
        if (a.head != b.head)
            return ascending ? a.head < b.head : b.head < a.head;
        const QString &x = *keys[static_cast<std::size_t>(a.row)];
        const QString &y = *keys[static_cast<std::size_t>(b.row)];
        return ascending ? x < y : y < x;
    });
    std::vector<int> order;
    order.reserve(items.size());
    for (const Item &item : items)
        order.push_back(item.row);
    return order;
}

void DatabaseListModel::reorder(const std::vector<int> &newOrder)
{
    const bool quiet = keepFromViews();
    if (!quiet)
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<Row> oldRows = m_rows.takeAll();
    std::vector<Row> rows;
    rows.reserve(oldRows.size());
    std::vector<int> newRowOf(oldRows.size());
    // The old order keys grow along the old rows while the list is indexed, which the lower_bound
    // below relies on.
    std::vector<qint64> oldOrders(oldRows.size());
    for (std::size_t from = 0; from < oldRows.size(); ++from)
        oldOrders[from] = oldRows[from].order;
    for (std::size_t to = 0; to < newOrder.size(); ++to) {
        const auto from = static_cast<std::size_t>(newOrder[to]);
        rows.push_back(std::move(oldRows[from]));
        // Renumbering to evenly spaced keys restores the full gap between all neighbours.
        rows.back().order = static_cast<qint64>(to) * kOrderGap;
        newRowOf[from] = static_cast<int>(to);
    }
    m_rows.assign(std::move(rows));
    // The texts stay where they are in the index; only their order keys
    // change. Old keys grow along the old rows, so a binary search finds each
    // one's row, which is much cheaper than hashing every text again.
    if (m_indexed) {
        for (QList<qint64> &keys : m_index) {
            for (qint64 &key : keys) {
                const auto oldRow =
                    std::lower_bound(oldOrders.cbegin(), oldOrders.cend(), key) - oldOrders.cbegin();
                key = static_cast<qint64>(newRowOf[static_cast<std::size_t>(oldRow)]) * kOrderGap;
            }
        }
    }
    // While held, the views' persistent indexes refer to the kept copy, not to the list, and are
    // moved by showChanges() instead.
    if (quiet)
        return;

    // The selection and current entry of a view follow their entries.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(this->index(newRowOf[static_cast<std::size_t>(index.row())], index.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void DatabaseListModel::applySort(int column, Qt::SortOrder order)
{
    // Keys depend only on the column, not the direction, so a reversal reuses them.
    const bool keysMade = m_sorted && column == m_sortColumn;
    m_sorted = true;
    m_sortColumn = column;
    m_sortOrder = order;
    if (!keysMade)
        makeSortKeys(column);
    reorder(sortedOrder());
    Q_EMIT sortChanged(column, order);
}

void DatabaseListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    applySort(column, order);
}

void DatabaseListModel::columnClick(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    if (m_sorted && column == m_sortColumn) {
        applySort(column, m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
        return;
    }
    applySort(column, Qt::AscendingOrder);
}

int DatabaseListModel::rowOfOrder(qint64 order) const
{
    // Binary search for the first row whose key is not below the given one; valid only while the
    // keys grow along the list, as they do while indexed.
    return m_rows.partitionPoint([order](const Row &r) { return r.order < order; });
}

void DatabaseListModel::indexRow(const Row &r) const
{
    // m_index is mutable, so the const ensureIndex() can fill it through this.
    m_index[r.foldedText].append(r.order);
}

void DatabaseListModel::unindexRow(const Row &r)
{
    const auto found = m_index.find(r.foldedText);
    if (found == m_index.end())
        return;
    // One row's key is removed; a text left with no rows is erased, which keeps the index to texts
    // the list holds.
    found->removeOne(r.order);
    if (found->isEmpty())
        m_index.erase(found);
}

void DatabaseListModel::ensureIndex() const
{
    if (m_indexed)
        return;
    // The renumbering after a dropped index happens here: the rows get keys 0, one gap, two gaps
    // and so on before they are indexed.
    m_index.clear();
    m_index.reserve(count());
    qint64 order = 0;
    m_rows.forEach([this, &order](const Row &r) {
        r.order = order;
        order += kOrderGap;
        indexRow(r);
    });
    m_indexed = true;
}

void DatabaseListModel::dropIndex()
{
    m_index.clear();
    m_indexed = false;
}

void DatabaseListModel::holdViews()
{
    ++m_viewHolds;
}

void DatabaseListModel::releaseViews()
{
    // Nested holds only count down; the views catch up when the outermost hold ends.
    Q_ASSERT(m_viewHolds > 0);
    if (--m_viewHolds == 0)
        showChanges();
}

void DatabaseListModel::showChanges()
{
    if (!m_shown)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The views' selections and current entries go with their entries, found
    // by identity; an entry no longer in the list takes them with it.
    const QModelIndexList before = persistentIndexList();
    // Only ids of entries some view still points at are looked up; each starts at -1 and one pass
    // over the list fills in the rows of those still present.
    QHash<quint64, int> rowOfId;
    rowOfId.reserve(before.size());
    for (const QModelIndex &index : before)
        rowOfId.insert((*m_shown)[static_cast<std::size_t>(index.row())].id, -1);
    if (!rowOfId.isEmpty()) {
        int row = 0;
        m_rows.forEach([&rowOfId, &row](const Row &r) {
            const auto found = rowOfId.find(r.id);
            if (found != rowOfId.end())
                *found = row;
            ++row;
        });
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before) {
        const int row = rowOfId.value((*m_shown)[static_cast<std::size_t>(index.row())].id, -1);
        // Example: a selection on kept row 2, whose entry has id 17, moves to row 5 when id 17 is
        // now there, and becomes invalid when that entry was removed.
        after.append(row >= 0 ? createIndex(row, index.column()) : QModelIndex());
    }
    // The copy is dropped before the layout change ends, so views that query again get the list's
    // own rows and counts.
    m_shown.reset();
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
