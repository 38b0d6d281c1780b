#include "databaselistview.h"

#include "core/app/screenmetrics.h"
#include "core/database/databaselistmodel.h"

#include <QHeaderView>

DatabaseListView::DatabaseListView(DatabaseListModel &list, QWidget *parent) : QTreeView(parent), m_list(list)
{
    setModel(&m_list);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    QHeaderView *columns = header();
    columns->setSectionsMovable(false);
    columns->setSectionsClickable(true);
    columns->setStretchLastSection(false);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    // The width rule gives narrow columns (the middle name gets a twentieth
    // of the list); the style's minimum would widen them.
    columns->setMinimumSectionSize(1);
    // No sort mark until the first click: the list starts in file order.
    columns->setSortIndicatorShown(false);
    connect(columns, &QHeaderView::sectionClicked, &m_list, &DatabaseListModel::columnClick);
    connect(&m_list, &DatabaseListModel::sortChanged, this, &DatabaseListView::showSortState);
}

void DatabaseListView::setUpColumns(const ScreenMetrics &metrics)
{
    const QList<double> widths =
        m_list.columnWidthsTwips(width() * metrics.twipsPerPixelX, metrics.twipsPerPixelX);
    for (qsizetype column = 0; column < widths.size(); ++column)
        header()->resizeSection(int(column), qRound(widths[column] / metrics.twipsPerPixelX));
}

void DatabaseListView::selectEntry(int row)
{
    // The row is one of the list as it is now, which a held view may not
    // show yet.
    m_list.showChanges();
    const QModelIndex index = m_list.index(row, 0);
    if (!index.isValid())
        return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

int DatabaseListView::selectedRow() const
{
    // A row of the list as it is now, not of an earlier state a held view
    // may still show.
    m_list.showChanges();
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void DatabaseListView::showSortState(int column, Qt::SortOrder order)
{
    // The header flips its own mark on a click before the list has sorted;
    // the list's state is the one to show.
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, order);
    const int row = selectedRow();
    if (row >= 0)
        scrollTo(m_list.index(row, 0));
}
