#pragma once

#include "stripnumbering.h"
#include "stripsockets.h"
#include "striptables.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QObject>
#include <QTime>
#include <QTimer>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class RepeaterState;
class SoundBank;

// The strip grid's engine: one status socket, one data connection and one
// watchdog per slot, the registrations they make, the calls the strips raise
// and the repeater state of every slot. Windows show what it holds and
// forward clicks to it.
class StripMonitor final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StripMonitor)

public:
    static constexpr int kWatchdogMs = 5000;
    // A data connection not made by then ends as a refused one would, so the
    // strip's next announcement tries again.
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr int kCallFlasherMs = 2000;
    // The call log keeps its heading and the newest lines up to this many; a
    // call text longer than kMaxCallTextLength is cut.
    static constexpr int kCallLogMaxLines = 2000;
    static constexpr int kMaxCallTextLength = 200;
    static const QByteArray kDataRequest;

    // How long the timers run. The program keeps the lengths above; tests
    // shorten them to see the real timers fire without waiting seconds.
    struct TimerLengths
    {
        int watchdogMs = kWatchdogMs;
        int connectTimeoutMs = kConnectTimeoutMs;
        int callFlasherMs = kCallFlasherMs;
    };

    StripMonitor(std::unique_ptr<StripSockets> sockets, const QStringList &customStripNames,
                 QObject *parent = nullptr);
    StripMonitor(std::unique_ptr<StripSockets> sockets, const QStringList &customStripNames,
                 const TimerLengths &lengths, QObject *parent = nullptr);
    ~StripMonitor() override;

    // The call sound plays through it; none in tests that don't listen.
    void setSoundBank(SoundBank *bank) { m_soundBank = bank; }
    // Bytes that arrive on a slot's data connection go here.
    using StreamHandler = std::function<void(int slot, const QByteArray &bytes)>;
    void setStreamHandler(StreamHandler handler) { m_streamHandler = std::move(handler); }
    // Time of day for the call log.
    void setClock(std::function<QTime()> clock) { m_clock = std::move(clock); }

    // Start-up: slots 1..72 listen on their design strip numbers. A port
    // another program holds leaves its slot deaf.
    void bindStartupSlots();
    void shutdown();

    // Numbering scheme of slots 1..64.
    NumberingScheme scheme() const { return m_scheme; }
    void optStripNumbersClick();
    void optUsePodsClick();
    void fillStripSelectLists();

    // Select lists of slots 73..80.
    const QList<int> &selectListItems() const { return m_selectItems; }
    std::optional<int> selectChoice(int list) const
    {
        return m_selectChoices.at(static_cast<std::size_t>(list));
    }
    // The user chose a number in list k; a number another list shows is refused.
    void cboStripSelectClick(int list, int stripNumber);

    // The grid.
    const StripCellView &cell(int slot) const { return m_slots.at(static_cast<std::size_t>(slot)).view; }
    QString stripDisplayName(int slot) const;
    int boundStripNumber(int slot) const; // 0 when unbound
    bool isListening(int slot) const;
    bool isDataConnected(int slot) const;
    void lblStripClick(int slot);
    int suppressStripClick() const { return m_suppressStripClick; }
    void setSuppressStripClick(int value) { m_suppressStripClick = value; }

    // Calls and the two panels.
    bool legendTechMarkerVisible() const { return m_legendTechVisible; }
    bool legendMedMarkerVisible() const { return m_legendMedVisible; }
    // The heading and the lines kept, each with its CR LF.
    QString callLog() const;
    // The time of day as the call log writes it: the locale's long time
    // format (hours, minutes and seconds), without a time zone.
    static QString callLogTime(const QTime &time, const QLocale &locale = QLocale());
    QString ipTableText() const;
    void callFlasherTick();
    // The flasher's timer runs only while a call is open, and until the tick
    // after the last one ended has lit the legend markers again.
    const QTimer &callFlasher() const { return m_callFlasher; }
    // Off: the timer never runs, and ticks come from callFlasherTick() alone.
    void setCallFlasherAutomatic(bool automatic);
    void watchdogTick(int slot);
    void connectTimeoutTick(int slot);
    bool isConnectTimerRunning(int slot) const;
    bool isWatchdogRunning(int slot) const;

    const StripTables &tables() const { return m_tables; }
    StripTables &tables() { return m_tables; }

    // Repeater of a slot: none until the slot's first status datagram.
    RepeaterState *repeater(int slot) const;
    bool isRepeaterVisible(int slot) const;
    // The user closed the window through its frame: it is hidden.
    void repeaterClosedByUser(int slot);
    void setCellView(int slot, const StripCellView &view);

Q_SIGNALS:
    void cellChanged(int slot);
    void legendChanged();
    // One line was added to the end of the call log (with its CR LF).
    void callLogAppended(const QString &line);
    void selectListsChanged();
    void repeaterCreated(int slot);
    void repeaterVisibilityChanged(int slot, bool visible);
    // A slot's data connection was made or ended: bytes kept from the old
    // stream must not be joined to the new one.
    void dataStreamRestarted(int slot);

private:
    struct Slot
    {
        StripCellView view;
        QTimer watchdog;
        // When data last arrived; the watchdog counts its length from then.
        QElapsedTimer sinceArrival;
        QTimer connectTimer;
        int dataPort = 0; // the remote port of the status socket; 0 while unbound
        std::unique_ptr<RepeaterState> repeater;
        bool repeaterVisible = false;
    };

    Slot &slotAt(int slot) { return m_slots.at(static_cast<std::size_t>(slot)); }
    const Slot &slotAt(int slot) const { return m_slots.at(static_cast<std::size_t>(slot)); }
    void setCaption(int slot, const QString &caption);
    void bindSlot(int slot, int stripNumber);
    void closeSockets(int slot);
    void applyScheme(NumberingScheme scheme);

    void handleStatusText(int slot, const QString &text, const QString &sender);
    void statusSocketError();
    void handleCall(int slot, const QString &call);
    void addLogLine(const QString &call);

    void connectStripSocket(int slot, const QString &address);
    void dataConnected(int slot);
    void dataArrived(int slot, const QByteArray &bytes);
    void watchdogTimeout(int slot);
    void dropWithCalls(int slot);
    void dropSlot(int slot);
    void setRepeaterVisible(int slot, bool visible);
    void createRepeater(int slot);

    const TimerLengths m_lengths;
    QStringList m_customStripNames;
    StripTables m_tables;
    std::unique_ptr<StripSockets> m_sockets;
    std::array<Slot, kStripTableSize> m_slots;
    NumberingScheme m_scheme = NumberingScheme::StripNumbers;
    QList<int> m_selectItems;
    std::array<std::optional<int>, kSelectListCount> m_selectChoices{};
    int m_suppressStripClick = 0;

    QTimer m_callFlasher;
    bool m_callFlasherAutomatic = true;
    bool m_legendTechVisible = true;
    bool m_legendMedVisible = true;
    std::deque<QString> m_callLogLines;

    SoundBank *m_soundBank = nullptr;
    StreamHandler m_streamHandler;
    std::function<QTime()> m_clock;
};
