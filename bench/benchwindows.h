// The program's strip windows over a monitor, for the benchmarks that count
// what the user sees: the grid on a main window and the repeater windows,
// drawn for real on Qt's offscreen platform.
#pragma once

#include "core/app/appcontext.h"

#include <QList>
#include <QObject>

#include <memory>

class QWidget;
class RepeaterWindows;
class SoundBank;
class StripGridView;
class StripMonitor;

namespace fleet {

class BenchWindows final : public QObject
{
    Q_OBJECT

public:
    // Before the strips register: the repeater windows are made as the
    // monitor makes its repeaters.
    BenchWindows(StripMonitor &monitor, SoundBank &bank);
    ~BenchWindows() override;

    // Shows the repeater windows of the slots, as a click on each label does.
    void showRepeaters(const QList<int> &slots);
    // Paint events the windows have had since the last call.
    qint64 takePaints();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchPaints(QWidget *window);

    StripMonitor &m_monitor;
    AppContext m_context;
    std::unique_ptr<QWidget> m_mainWindow;
    std::unique_ptr<RepeaterWindows> m_repeaters;
    qint64 m_paints = 0;
};

} // namespace fleet
