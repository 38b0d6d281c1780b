#include "databaselistmodel.h"

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {
// Room for about twenty halvings between neighbours before a renumbering.
constexpr qint64 kOrderGap = qint64(1) << 20;
} // namespace

QString sortText(QStringView text)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return text.toString().toCaseFolded();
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
    return parent.isValid() ? 0 : count();
}

int DatabaseListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DatabaseListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role != Qt::DisplayRole)
        return {};
    return field(index.row(), index.column());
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
    if (where == FindIn::Text) {
        // The folded copies make this a plain comparison per row.
        const QString needle = text.toString().toCaseFolded();
        if (match == FindMatch::Whole) {
            const auto found = m_index.constFind(needle);
            if (found == m_index.cend() || found->isEmpty())
                return -1;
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
    Row row{std::move(entry), {}};
    row.foldedText = row.entry.text.toCaseFolded();
    return row;
}

bool DatabaseListModel::sortsBefore(const QString &a, const QString &b) const
{
    const int c = sortText(a).compare(sortText(b));
    return m_sortOrder == Qt::AscendingOrder ? c < 0 : c > 0;
}

int DatabaseListModel::sortedPlace(const DatabaseEntry &entry) const
{
    // After every row that sorts before or equal to the entry.
    // The entry's sort text once, not at every step of the search.
    const QString key = sortText(entry.field(m_sortColumn));
    const bool ascending = m_sortOrder == Qt::AscendingOrder;
    return m_rows.partitionPoint([this, &key, ascending](const Row &r) {
        const int c = key.compare(sortText(r.entry.field(m_sortColumn)));
        return ascending ? c >= 0 : c <= 0;
    });
}

bool DatabaseListModel::takeOrderBetween(int row, Row &r) const
{
    const bool hasPrevious = row > 0;
    const bool hasNext = row < m_rows.size();
    if (hasPrevious && hasNext) {
        const qint64 previous = m_rows[row - 1].order;
        const qint64 next = m_rows[row].order;
        r.order = previous + (next - previous) / 2;
        return next - previous >= 2;
    }
    if (hasPrevious)
        r.order = m_rows[row - 1].order + kOrderGap;
    else if (hasNext)
        r.order = m_rows[row].order - kOrderGap;
    return true;
}

void DatabaseListModel::placeRow(int row, Row r)
{
    const bool room = takeOrderBetween(row, r);
    m_rows.insert(row, std::move(r));
    if (room)
        indexRow(m_rows[row]);
    else
        rebuildIndex();
}

void DatabaseListModel::insertRow(int row, Row r)
{
    beginInsertRows({}, row, row);
    placeRow(row, std::move(r));
    endInsertRows();
}

DatabaseListModel::Row DatabaseListModel::takeRow(int row)
{
    unindexRow(m_rows[row]);
    beginRemoveRows({}, row, row);
    Row taken = m_rows.take(row);
    endRemoveRows();
    return taken;
}

int DatabaseListModel::add(DatabaseEntry entry)
{
    const int row = m_sorted ? sortedPlace(entry) : count();
    insertRow(row, makeRow(std::move(entry)));
    return row;
}

void DatabaseListModel::addEntries(std::vector<DatabaseEntry> entries)
{
    if (entries.empty())
        return;
    const int first = count();
    beginInsertRows({}, first, first + static_cast<int>(entries.size()) - 1);
    std::vector<Row> rows = m_rows.takeAll();
    rows.reserve(rows.size() + entries.size());
    for (DatabaseEntry &entry : entries)
        rows.push_back(makeRow(std::move(entry)));
    m_rows.assign(std::move(rows));
    rebuildIndex();
    endInsertRows();
    // A stable sort of the old rows followed by the new ones places each new
    // entry exactly where add() would have put it.
    if (m_sorted)
        reorder(sortedOrder());
}

void DatabaseListModel::setEntries(std::vector<DatabaseEntry> entries)
{
    beginResetModel();
    std::vector<Row> rows;
    rows.reserve(entries.size());
    for (DatabaseEntry &entry : entries)
        rows.push_back(makeRow(std::move(entry)));
    if (m_sorted) {
        std::vector<QString> fields;
        fields.reserve(rows.size());
        for (const Row &r : rows)
            fields.push_back(r.entry.field(m_sortColumn));
        const std::vector<int> order = sortedOrder(fields);
        std::vector<Row> sorted;
        sorted.reserve(rows.size());
        for (const int from : order)
            sorted.push_back(std::move(rows[static_cast<std::size_t>(from)]));
        rows = std::move(sorted);
    }
    m_rows.assign(std::move(rows));
    rebuildIndex();
    endResetModel();
}

int DatabaseListModel::replaceEntry(int row, DatabaseEntry entry)
{
    Row &changed = m_rows[row];
    unindexRow(changed);
    const qint64 order = changed.order;
    changed = makeRow(std::move(entry));
    changed.order = order;
    indexRow(changed);
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    if (!m_sorted)
        return row;

    const QString key = field(row, m_sortColumn);
    auto before = [this](const QString &a, const QString &b) {
        return sortsBefore(a, b);
    };
    // An edit that leaves the entry in order does not move it.
    const bool fitsAfterPrevious = row == 0 || !before(key, field(row - 1, m_sortColumn));
    const bool fitsBeforeNext = row == count() - 1 || !before(field(row + 1, m_sortColumn), key);
    if (fitsAfterPrevious && fitsBeforeNext)
        return row;

    // Its sorted place as a position in the list without it.
    int low = 0;
    int high = count() - 1;
    while (low < high) {
        const int mid = (low + high) / 2;
        const int other = mid < row ? mid : mid + 1;
        if (before(key, field(other, m_sortColumn)))
            high = mid;
        else
            low = mid + 1;
    }
    const int place = low;
    if (place == row)
        return row;
    // Qt counts the destination in the list before the move.
    const int destination = place < row ? place : place + 1;
    beginMoveRows({}, row, row, {}, destination);
    Row moved = m_rows.take(row);
    unindexRow(moved);
    placeRow(place, std::move(moved));
    endMoveRows();
    return place;
}

void DatabaseListModel::removeEntry(int row)
{
    takeRow(row);
}

void DatabaseListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_index.clear();
    endResetModel();
}

std::vector<int> DatabaseListModel::sortedOrder() const
{
    std::vector<QString> fields;
    fields.reserve(static_cast<std::size_t>(count()));
    m_rows.forEach([this, &fields](const Row &r) { fields.push_back(r.entry.field(m_sortColumn)); });
    return sortedOrder(fields);
}

std::vector<int> DatabaseListModel::sortedOrder(const std::vector<QString> &fields) const
{
    // One sort text per row, made once rather than at every comparison.
    std::vector<QString> keys;
    keys.reserve(fields.size());
    for (const QString &field : fields)
        keys.push_back(sortText(field));
    std::vector<int> order(fields.size());
    std::iota(order.begin(), order.end(), 0);
    const bool ascending = m_sortOrder == Qt::AscendingOrder;
    std::stable_sort(order.begin(), order.end(), [&keys, ascending](int a, int b) {
        const QString &x = keys[static_cast<std::size_t>(a)];
        const QString &y = keys[static_cast<std::size_t>(b)];
        return ascending ? x < y : y < x;
    });
    return order;
}

void DatabaseListModel::reorder(const std::vector<int> &newOrder)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<Row> oldRows = m_rows.takeAll();
    std::vector<Row> rows;
    rows.reserve(oldRows.size());
    std::vector<int> newRowOf(oldRows.size());
    std::vector<qint64> oldOrders(oldRows.size());
    for (std::size_t from = 0; from < oldRows.size(); ++from)
        oldOrders[from] = oldRows[from].order;
    for (std::size_t to = 0; to < newOrder.size(); ++to) {
        const auto from = static_cast<std::size_t>(newOrder[to]);
        rows.push_back(std::move(oldRows[from]));
        rows.back().order = static_cast<qint64>(to) * kOrderGap;
        newRowOf[from] = static_cast<int>(to);
    }
    m_rows.assign(std::move(rows));
    // The texts stay where they are in the index; only their order keys
    // change. Old keys grow along the old rows, so a binary search finds each
    // one's row, which is much cheaper than hashing every text again.
    for (QList<qint64> &keys : m_index) {
        for (qint64 &key : keys) {
            const auto oldRow =
                std::lower_bound(oldOrders.cbegin(), oldOrders.cend(), key) - oldOrders.cbegin();
            key = static_cast<qint64>(newRowOf[static_cast<std::size_t>(oldRow)]) * kOrderGap;
        }
    }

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
    m_sorted = true;
    m_sortColumn = column;
    m_sortOrder = order;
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
    return m_rows.partitionPoint([order](const Row &r) { return r.order < order; });
}

void DatabaseListModel::indexRow(const Row &r)
{
    m_index[r.foldedText].append(r.order);
}

void DatabaseListModel::unindexRow(const Row &r)
{
    const auto found = m_index.find(r.foldedText);
    if (found == m_index.end())
        return;
    found->removeOne(r.order);
    if (found->isEmpty())
        m_index.erase(found);
}

void DatabaseListModel::rebuildIndex()
{
    m_index.clear();
    qint64 order = 0;
    m_rows.forEach([this, &order](Row &r) {
        r.order = order;
        order += kOrderGap;
        indexRow(r);
    });
}
