#pragma once

#include "core/strips/stripnumbering.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>

struct AppContext;
class RepeaterWindow;
class SoundBank;
class StripMonitor;

// The repeater windows of the strip slots: made when the monitor makes a
// slot's repeater, shown and hidden as the monitor says.
class RepeaterWindows final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RepeaterWindows)

public:
    RepeaterWindows(StripMonitor &monitor, const AppContext &context, SoundBank &bank,
                    std::function<void()> showSoundConfiguration, QObject *parent = nullptr);
    ~RepeaterWindows() override;

    RepeaterWindow *window(int slot) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void create(int slot);
    void setVisible(int slot, bool visible);

    StripMonitor &m_monitor;
    const AppContext &m_context;
    SoundBank &m_bank;
    std::function<void()> m_showSoundConfiguration;
    std::array<QPointer<RepeaterWindow>, kStripTableSize> m_windows{};
};
