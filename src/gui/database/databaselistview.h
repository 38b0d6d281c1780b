#pragma once

#include <QTreeView>

class DatabaseListModel;
struct ScreenMetrics;

// A database list in report form: one line per entry, whole lines selected
// one at a time, no editing. A click on a column header goes to the list's
// own column rule, and the header's sort mark shows the list's sort state.
class DatabaseListView final : public QTreeView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatabaseListView)

public:
    explicit DatabaseListView(DatabaseListModel &list, QWidget *parent = nullptr);

    DatabaseListModel &list() const { return m_list; }

    // The column widths of the list's width rule, for the width the list has now.
    void setUpColumns(const ScreenMetrics &metrics);

    // Selects the entry and scrolls it into view.
    void selectEntry(int row);
    // The selected entry, or -1.
    int selectedRow() const;
    // Both first bring the view up to date with a list whose views are held
    // (DatabaseListModel::ViewHold), so their rows are the list's rows.

private:
    void showSortState(int column, Qt::SortOrder order);

    DatabaseListModel &m_list;
};
