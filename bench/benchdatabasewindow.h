// The database part of the main window for the database benchmarks: the
// program's own panel (the three list views, search boxes and previews at
// their design places) over a Database, shown on Qt's offscreen platform, so
// a benchmark pays for the views' work as the user's window does.
#pragma once

#include "core/app/datafolders.h"
#include "core/pictures/picturefolderindex.h"

#include <QObject>

#include <functional>
#include <memory>

class Database;
class DatabasePanel;
class QWidget;

namespace benchdb {

class DatabaseWindow final : public QObject
{
    Q_OBJECT

public:
    // Hidden: as during start-up, when the lists are read before the main
    // window shows.
    enum Visibility
    {
        Shown,
        Hidden
    };
    DatabaseWindow(Database &database, const DataFolders &folders, Visibility visibility = Shown);
    ~DatabaseWindow() override;

    // Shows the window and waits until it is laid out and drawn.
    void show();
    DatabasePanel &panel() const { return *m_panel; }
    // Runs what the event loop holds: the views' delayed layouts and the
    // paints they ask for, as the window would before the user sees the change.
    void settle();
    // Paint events of the list views since the last call.
    qint64 takeListPaints();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<PictureFinder> m_pictures;
    std::unique_ptr<QWidget> m_window;
    DatabasePanel *m_panel = nullptr;
    qint64 m_listPaints = 0;
};

// Starts the QApplication the windows need, offscreen unless the caller
// chose a platform, before any benchmark runs; beforeQuit runs after the
// benchmarks, while the application still exists (windows kept between
// benchmarks go there).
int runBenchmarks(int argc, char **argv, const std::function<void()> &beforeQuit = {});

} // namespace benchdb
