/*
 * Lists a folder's readable files matching the list-file pattern, sorted by name, in a
 * single-selection list whose drags copy the chosen name out. setFolder stores the folder and
 * calls refresh. refresh rebuilds the items and reselects the earlier name if the folder still
 * holds it. mimeData packs the first dragged item's text under the picker's own MIME type.
 */
#include "listpicker.h"

#include "core/lists/listfile.h"

#include <QDir>
#include <QMimeData>

ListPicker::ListPicker(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
}

void ListPicker::setFolder(const QString &folder)
{
    m_folder = folder;
    refresh();
}

void ListPicker::refresh()
{
    // Read before clear(), which drops the selection along with the items.
    const QString selected = selectedFileName();
    clear();
    if (m_folder.isEmpty())
        return;
    // Only what Load List reads: the pattern's letter case counts, so a
    // "LIST.KPX" from elsewhere is not offered.
    const QStringList names =
        QDir(m_folder).entryList({QString::fromUtf16(kListFilePattern)},
                                 QDir::Files | QDir::Readable | QDir::CaseSensitive, QDir::Name);
    addItems(names);
    if (!selected.isEmpty()) {
        const QList<QListWidgetItem *> found = findItems(selected, Qt::MatchExactly);
        if (!found.isEmpty())
            setCurrentItem(found.first());
    }
}

QString ListPicker::selectedFileName() const
{
    const QList<QListWidgetItem *> items = selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

QStringList ListPicker::mimeTypes() const
{
    return {QString::fromUtf16(kListFileMimeType)};
}

QMimeData *ListPicker::mimeData(const QList<QListWidgetItem *> &items) const
{
    // An empty drag has nothing to name, so no data is made.
    if (items.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(QString::fromUtf16(kListFileMimeType), items.first()->text().toUtf8());
    return data;
}
