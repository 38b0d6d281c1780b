#pragma once

#include <QListWidget>

// The MIME type of a drag started from the list picker: its data is the
// list file's name (UTF-8, no folder), so a drop on a strip knows that the
// list came from the picker and which file it is.
inline constexpr auto kListFileMimeType = u"application/x-stripmonitor-list-file";

// The list picker: the competitor list files of one folder, by name. A
// double-click loads a list; a drag carries its name to a strip.
class ListPicker final : public QListWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListPicker)

public:
    explicit ListPicker(QWidget *parent = nullptr);

    const QString &folder() const { return m_folder; }
    // Shows the list files of the folder; the selected name stays selected
    // while the folder still holds it. A missing folder shows nothing.
    void setFolder(const QString &folder);
    void refresh();
    // The selected item's file name, or "".
    QString selectedFileName() const;

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override;

private:
    QString m_folder;
};
