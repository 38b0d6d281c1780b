/*
 * Runs every grid slot from its socket events. A status datagram registers a strip's address and
 * opens its data connection, and data arrivals feed the stream handler and keep the watchdog
 * satisfied. A closed or failed connection drops the slot back to unregistered. Call texts in
 * status datagrams set the slot's markers, append to a bounded call log and start the flasher
 * timer, which blinks markers and legend and plays the call sound. Socket events reach the monitor
 * only through the callbacks the constructor hands to the sockets object. Binding a slot sets its
 * data port before its status socket, so display names and later connections use that strip
 * number.
 */
#include "stripmonitor.h"

#include "core/sound/soundbank.h"
#include "repeaterstate.h"
#include "statusdatagram.h"

#include <QCoreApplication>

#include <algorithm>

using namespace Qt::StringLiterals;

// Written on each new data connection, and again whenever a hidden repeater is shown on a
// connected slot.
const QByteArray StripMonitor::kDataRequest = QByteArray::fromHex("ff00");

// Uses the default TimerLengths, which hold the program's own lengths.
StripMonitor::StripMonitor(std::unique_ptr<StripSockets> sockets, const QStringList &customStripNames,
                           QObject *parent)
    : StripMonitor(std::move(sockets), customStripNames, TimerLengths{}, parent)
{
}

StripMonitor::StripMonitor(std::unique_ptr<StripSockets> sockets, const QStringList &customStripNames,
                           const TimerLengths &lengths, QObject *parent)
    : QObject(parent), m_lengths(lengths), m_customStripNames(customStripNames),
      m_sockets(std::move(sockets)), m_clock([] { return QTime::currentTime(); })
{
    // Every method below uses m_sockets without a check, so a null sockets object is a
    // precondition failure.
    Q_ASSERT(m_sockets);
    StripSockets::Events events;
    events.datagram = [this](int slot, const QByteArray &datagram, const QHostAddress &sender) {
        // The sender's address becomes text here so handleStatusText can compare it with the
        // address the datagram announces.
        handleStatusText(slot, QString::fromLatin1(datagram), sender.toString());
    };
    events.statusFailed = [this](int) {
        statusSocketError();
    };
    events.dataConnected = [this](int slot) {
        dataConnected(slot);
    };
    events.dataArrived = [this](int slot, const QByteArray &bytes) {
        dataArrived(slot, bytes);
    };
    // The strip ending its data stream drops the slot together with its open calls; closing from
    // the program never takes this path.
    events.dataEnded = [this](int slot) {
        dropWithCalls(slot);
    };
    m_sockets->setEvents(std::move(events));

    // Slot numbers start at 1 and index the arrays directly, so element 0 is never set up here.
    for (int slot = 1; slot <= kStripSlotCount; ++slot) {
        Slot &s = slotAt(slot);
        s.view.caption = designCaption(slot);
        s.watchdog.setInterval(m_lengths.watchdogMs);
        // The watchdog repeats; dataArrived and watchdogTimeout may shorten one interval, and
        // dropSlot puts the full length back.
        connect(&s.watchdog, &QTimer::timeout, this, [this, slot] { watchdogTimeout(slot); });
        s.connectTimer.setSingleShot(true);
        s.connectTimer.setInterval(m_lengths.connectTimeoutMs);
        connect(&s.connectTimer, &QTimer::timeout, this, [this, slot] { connectTimeoutTick(slot); });
    }
    m_callFlasher.setInterval(m_lengths.callFlasherMs);
    connect(&m_callFlasher, &QTimer::timeout, this, &StripMonitor::callFlasherTick);
}

StripMonitor::~StripMonitor() = default;

void StripMonitor::bindStartupSlots()
{
    for (int slot = 1; slot <= kStartupBoundSlots; ++slot)
        bindSlot(slot, designStripNumber(slot));
}

void StripMonitor::shutdown()
{
    for (int slot = 1; slot <= kStripSlotCount; ++slot)
        closeSockets(slot);
}

QString StripMonitor::stripDisplayName(int slot) const
{
    QString choice;
    if (slot >= kFirstSelectSlot) {
        // Select slots are named after the number chosen in their list; with no choice the name
        // falls back to the design text.
        if (const std::optional<int> chosen =
                m_selectChoices[static_cast<std::size_t>(slot - kFirstSelectSlot)])
            choice = QString::number(*chosen);
    }
    return ::stripDisplayName(slot, slotAt(slot).dataPort, choice, m_customStripNames);
}

int StripMonitor::boundStripNumber(int slot) const
{
    const int port = slotAt(slot).dataPort;
    // A data port of 0 marks an unbound slot and is not converted to a strip number.
    return port ? stripNumberFromDataPort(port) : 0;
}

bool StripMonitor::isListening(int slot) const
{
    return m_sockets->isStatusBound(slot);
}

bool StripMonitor::isDataConnected(int slot) const
{
    return m_sockets->dataState(slot) == DataSocketState::Connected;
}

bool StripMonitor::isWatchdogRunning(int slot) const
{
    return slotAt(slot).watchdog.isActive();
}

bool StripMonitor::isConnectTimerRunning(int slot) const
{
    return slotAt(slot).connectTimer.isActive();
}

RepeaterState *StripMonitor::repeater(int slot) const
{
    return slotAt(slot).repeater.get();
}

bool StripMonitor::isRepeaterVisible(int slot) const
{
    return slotAt(slot).repeaterVisible;
}

void StripMonitor::repeaterClosedByUser(int slot)
{
    slotAt(slot).repeaterVisible = false;
}

void StripMonitor::setCellView(int slot, const StripCellView &view)
{
    slotAt(slot).view = view;
    Q_EMIT cellChanged(slot);
}

void StripMonitor::setCaption(int slot, const QString &caption)
{
    Slot &s = slotAt(slot);
    // Skipping an unchanged caption avoids a cellChanged signal on every repeated announcement.
    if (s.view.caption == caption)
        return;
    s.view.caption = caption;
    Q_EMIT cellChanged(slot);
}

void StripMonitor::closeSockets(int slot)
{
    // Closing from the program is not the strip closing its end: no drop
    // follows here; the watchdog finds the closed connection later.
    m_sockets->closeStatus(slot);
    m_sockets->abortData(slot);
}

void StripMonitor::bindSlot(int slot, int stripNumber)
{
    Slot &s = slotAt(slot);
    // The data port is stored first, because the display name and the later data connection both
    // read it.
    s.dataPort = stripDataPort(stripNumber);
    // Exclusive, so a second monitor on this PC cannot silently share the strip's datagrams.
    m_sockets->bindStatus(slot, static_cast<quint16>(stripStatusPort(stripNumber)));
}

void StripMonitor::applyScheme(NumberingScheme scheme)
{
    m_scheme = scheme;
    for (int slot = 1; slot <= kSchemeSlotCount; ++slot) {
        // The old status socket is closed before the slot binds its new strip number's port;
        // registration is left to the watchdog and the next announcement.
        closeSockets(slot);
        setCaption(slot, schemeCaption(slot, scheme));
        bindSlot(slot, schemeStripNumber(slot, scheme));
    }
}

void StripMonitor::optStripNumbersClick()
{
    applyScheme(NumberingScheme::StripNumbers);
    fillStripSelectLists();
}

void StripMonitor::optUsePodsClick()
{
    applyScheme(NumberingScheme::Pods);
    fillStripSelectLists();
}

void StripMonitor::fillStripSelectLists()
{
    // Every select slot loses its choice and its sockets before the item list is rebuilt for the
    // current scheme.
    for (int list = 0; list < kSelectListCount; ++list) {
        m_selectChoices[static_cast<std::size_t>(list)].reset();
        closeSockets(kFirstSelectSlot + list);
    }
    m_selectItems = selectListNumbers(m_scheme);
    Q_EMIT selectListsChanged();
}

void StripMonitor::cboStripSelectClick(int list, int stripNumber)
{
    for (int other = 0; other < kSelectListCount; ++other) {
        // A number already held by another list is refused: for example, if list 0 holds 100 and
        // list 1 picks 100, list 1 ends with no choice and nothing is bound.
        if (other != list && m_selectChoices[static_cast<std::size_t>(other)] == stripNumber) {
            m_selectChoices[static_cast<std::size_t>(list)].reset();
            Q_EMIT selectListsChanged();
            return;
        }
    }
    m_selectChoices[static_cast<std::size_t>(list)] = stripNumber;
    const int slot = kFirstSelectSlot + list;
    closeSockets(slot);
    bindSlot(slot, stripNumber);
    Q_EMIT selectListsChanged();
}

void StripMonitor::handleStatusText(int slot, const QString &text, const QString &sender)
{
    // Steps run in order: refresh the repeater caption, register or reject an announced address,
    // apply paths and calls from the registered strip, and create the repeater if it is still
    // missing.
    Slot &s = slotAt(slot);
    StripInfo &info = m_tables.info[static_cast<std::size_t>(slot)];
    if (s.repeater)
        s.repeater->setStripCaption(stripDisplayName(slot));

    // A strip PC announces itself: an address other than the sender's would
    // let any host on the LAN point the slot's data connection elsewhere.
    if (statusdatagram::isUsableAddress(text) && text == sender) {
        for (int other = 1; other <= kStripSlotCount; ++other) {
            // An address already registered on another slot marks this slot "I" and ends the
            // datagram there, so no repeater is created on that path.
            if (other != slot && m_tables.info[static_cast<std::size_t>(other)].address == text) {
                setCaption(slot, u"I"_s);
                return;
            }
        }
        // The "I" mark is cleared once the conflicting registration is gone.
        if (s.view.caption == u"I")
            setCaption(slot, stripDisplayName(slot));

        // The first valid announcement registers the slot, enables its cell and opens the data
        // connection unless one is already connected.
        if (!info.isRegistered()) {
            info.address = text;
            s.view.enabled = true;
            Q_EMIT cellChanged(slot);
            if (m_sockets->dataState(slot) != DataSocketState::Connected)
                connectStripSocket(slot, text);
        } else if (info.address != text) {
            // A registered slot hearing a different address is marked "S" and keeps its
            // registration.
            setCaption(slot, u"S"_s);
            return;
        } else {
            setCaption(slot, stripDisplayName(slot));
        }
    }

    // Paths and calls count only from the strip PC registered on this slot,
    // so no other host on the LAN can raise or cancel a call.
    const bool fromRegisteredStrip = info.isRegistered() && sender == info.address;
    if (fromRegisteredStrip) {
        if (const std::optional<QString> path = statusdatagram::dataPath(text))
            info.dataFolderPath = *path;
        if (const std::optional<QString> call = statusdatagram::callText(text))
            handleCall(slot, *call);
    }

    if (!s.repeater)
        createRepeater(slot);
}

void StripMonitor::createRepeater(int slot)
{
    Slot &s = slotAt(slot);
    // A new repeater starts hidden with its names hidden; repeaterCreated lets the windows pick it
    // up.
    s.repeater = std::make_unique<RepeaterState>();
    s.repeater->setStripCaption(stripDisplayName(slot));
    s.repeaterVisible = false;
    s.repeater->hideRepeaterNames();
    Q_EMIT repeaterCreated(slot);
}

void StripMonitor::handleCall(int slot, const QString &call)
{
    Slot &s = slotAt(slot);
    bool &med = m_tables.medCall[static_cast<std::size_t>(slot)];
    bool &tech = m_tables.techCall[static_cast<std::size_t>(slot)];
    // Each call switches on only while off and off only while on, so a repeated call text is
    // logged once. For example, two identical med call datagrams log one line and set the marker
    // once.
    if (!med && call.contains(statusdatagram::kMedCall)) {
        med = true;
        addLogLine(call);
        s.view.medMarkerVisible = true;
    } else if (med && call.contains(statusdatagram::kCancelMed)) {
        med = false;
        addLogLine(call);
        s.view.medMarkerVisible = false;
    }
    if (!tech && call.contains(statusdatagram::kTechCall)) {
        tech = true;
        addLogLine(call);
        s.view.techMarkerVisible = true;
    } else if (tech && call.contains(statusdatagram::kCancelTech)) {
        tech = false;
        addLogLine(call);
        s.view.techMarkerVisible = false;
    }
    // The flasher starts only while at least one call is open, the automatic mode is on and the
    // timer is not already running.
    if ((med || tech) && m_callFlasherAutomatic && !m_callFlasher.isActive())
        m_callFlasher.start();
    Q_EMIT cellChanged(slot);
}

void StripMonitor::addLogLine(const QString &call)
{
    // A whole day of calls, or a strip sending huge call texts, must not
    // grow the log without end: it keeps the newest lines, each cut short.
    const QString line = call.left(kMaxCallTextLength) + u' ' + callLogTime(m_clock()) + u"\r\n"_s;
    m_callLogLines.push_back(line);
    // Oldest lines are dropped first, so at most kCallLogMaxLines lines remain.
    while (m_callLogLines.size() > std::size_t(kCallLogMaxLines))
        m_callLogLines.pop_front();
    Q_EMIT callLogAppended(line);
}

QString StripMonitor::callLog() const
{
    QString log = u"Tech Call and Med Call Log:\r\n"_s;
    for (const QString &line : m_callLogLines)
        log += line;
    return log;
}

QString StripMonitor::callLogTime(const QTime &time, const QLocale &locale)
{
    // The long format is the one with seconds; Qt adds the time zone to it,
    // which a time of day in the log does not need. Quoted text is kept.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (const QChar c : format) {
        // A quote toggles the quoted state before the test, so both quote characters are kept. For
        // example, "h:mm:ss AP t" becomes "h:mm:ss AP ", and simplified() trims the trailing
        // space.
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            kept += c;
    }
    return locale.toString(time, kept.simplified());
}

void StripMonitor::statusSocketError()
{
    // The failed socket is closed already and stays so until its slot is
    // bound again.
    QCoreApplication::processEvents();
}

void StripMonitor::callFlasherTick()
{
    bool anyTech = false;
    bool anyMed = false;
    for (int slot = 1; slot <= kStripSlotCount; ++slot) {
        Slot &s = slotAt(slot);
        bool changed = false;
        // Markers blink only for open calls; a slot whose calls ended keeps the visibility
        // handleCall or dropWithCalls left.
        if (m_tables.techCall[static_cast<std::size_t>(slot)]) {
            s.view.techMarkerVisible = !s.view.techMarkerVisible;
            anyTech = changed = true;
        }
        if (m_tables.medCall[static_cast<std::size_t>(slot)]) {
            s.view.medMarkerVisible = !s.view.medMarkerVisible;
            anyMed = changed = true;
        }
        if (changed)
            Q_EMIT cellChanged(slot);
    }

    // With no open call of its kind, a legend marker is lit. Otherwise it toggles, and the sound
    // plays each time it turns lit. At 2000 ms per tick, that is every 4000 ms.
    const auto flash = [this](bool anyCall, bool &legendVisible) {
        if (!anyCall) {
            legendVisible = true;
            return;
        }
        legendVisible = !legendVisible;
        if (legendVisible && m_soundBank)
            m_soundBank->playSound(static_cast<int>(SoundType::MedTechCall));
    };
    flash(anyTech, m_legendTechVisible);
    flash(anyMed, m_legendMedVisible);
    Q_EMIT legendChanged();
    // Both legend markers are lit now; nothing flashes until the next call.
    if (!anyTech && !anyMed)
        m_callFlasher.stop();
}

void StripMonitor::setCallFlasherAutomatic(bool automatic)
{
    m_callFlasherAutomatic = automatic;
    const auto open = [](const auto &calls) {
        return std::find(calls.begin(), calls.end(), true) != calls.end();
    };
    // Turning automatic mode on starts the timer at once if any med or tech call is already open.
    if (!automatic)
        m_callFlasher.stop();
    else if (!m_callFlasher.isActive() && (open(m_tables.medCall) || open(m_tables.techCall)))
        m_callFlasher.start();
}

QString StripMonitor::ipTableText() const
{
    QString text;
    for (int slot = 1; slot <= kStripSlotCount; ++slot) {
        const StripInfo &info = m_tables.info[static_cast<std::size_t>(slot)];
        // Each slot adds a line with its caption, followed by either its address and data location
        // or "Not Present".
        text += u"\r\nStrip # "_s + slotAt(slot).view.caption + u" IP = "_s;
        if (info.isRegistered())
            text += info.address + u"\r\n\tData Location = "_s + info.hostPrefix + info.dataFolderPath +
                    u"\r\n"_s;
        else
            text += u"Not Present"_s;
    }
    return text;
}

void StripMonitor::connectStripSocket(int slot, const QString &address)
{
    // A connect attempt starts only from the unconnected state, so repeated announcements never
    // stack attempts.
    if (m_sockets->dataState(slot) != DataSocketState::Unconnected)
        return;
    m_sockets->connectData(slot, QHostAddress(address), static_cast<quint16>(slotAt(slot).dataPort));
    // An address that never answers would hold the slot for minutes of the
    // kernel's retries, with the real strip locked out all that time.
    slotAt(slot).connectTimer.start();
}

void StripMonitor::connectTimeoutTick(int slot)
{
    Slot &s = slotAt(slot);
    s.connectTimer.stop();
    // A connection that finished or failed before the tick is left alone; only one still
    // connecting is aborted and dropped with its calls.
    if (m_sockets->dataState(slot) != DataSocketState::Connecting)
        return;
    m_sockets->abortData(slot);
    dropWithCalls(slot);
}

void StripMonitor::dataConnected(int slot)
{
    Slot &s = slotAt(slot);
    s.connectTimer.stop();
    // The signal comes before any byte of the new stream, so bytes kept from an earlier connection
    // are not joined to it.
    Q_EMIT dataStreamRestarted(slot);
    m_sockets->writeData(slot, kDataRequest);
    // With no arrival noted, the first watchdog timeout goes straight to watchdogTick.
    s.sinceArrival.invalidate();
    s.watchdog.start();
}

void StripMonitor::dataArrived(int slot, const QByteArray &bytes)
{
    // Every arrival restarts the watchdog's count. Restarting the timer itself
    // each time would cost a timer change per message of a busy room; the
    // arrival's time is noted instead, and the timer catches up when it fires.
    Slot &s = slotAt(slot);
    s.sinceArrival.start();
    // The watchdog is started here only if stopped, for example after dropSlot, and never
    // restarted while it runs.
    if (!s.watchdog.isActive())
        s.watchdog.start(m_lengths.watchdogMs);
    if (m_streamHandler)
        m_streamHandler(slot, bytes);
}

void StripMonitor::watchdogTimeout(int slot)
{
    Slot &s = slotAt(slot);
    // If data arrived recently, the timer is rearmed for the remaining time. For example, with
    // 5000 ms and data 1200 ms ago, it fires again after 3800 ms.
    if (s.sinceArrival.isValid()) {
        const qint64 quiet = s.sinceArrival.elapsed();
        if (quiet < m_lengths.watchdogMs) {
            s.watchdog.start(int(m_lengths.watchdogMs - quiet));
            return;
        }
    }
    // After a shortened wait, the full interval is restored before the socket is checked.
    if (s.watchdog.interval() != m_lengths.watchdogMs)
        s.watchdog.start(m_lengths.watchdogMs);
    watchdogTick(slot);
}

void StripMonitor::dropWithCalls(int slot)
{
    Slot &s = slotAt(slot);
    // The repeater and period tables are reset before dropSlot, and the calls are cleared after
    // it; the flasher stops at its next tick once no call remains open.
    if (s.repeater)
        s.repeater->resetRepeater();
    m_tables.periodMode[static_cast<std::size_t>(slot)] = 1;
    m_tables.currentPeriod[static_cast<std::size_t>(slot)] = 1;
    dropSlot(slot);
    m_tables.medCall[static_cast<std::size_t>(slot)] = false;
    m_tables.techCall[static_cast<std::size_t>(slot)] = false;
    s.view.medMarkerVisible = false;
    s.view.techMarkerVisible = false;
    Q_EMIT cellChanged(slot);
}

void StripMonitor::dropSlot(int slot)
{
    Slot &s = slotAt(slot);
    StripInfo &info = m_tables.info[static_cast<std::size_t>(slot)];
    // Clearing the registration lets the next announcement register the slot again and reconnect.
    info = StripInfo{};
    Q_EMIT dataStreamRestarted(slot);
    // The caption is recomputed from the bound data port, which dropSlot keeps.
    s.view.caption = stripDisplayName(slot);
    s.view.enabled = false;
    s.view.boutsVisible = false;
    s.view.backColour = QColor();
    s.view.foreColour = QColor();
    if (s.repeater) {
        // Closing the window: it comes back hidden, with its design contents.
        setRepeaterVisible(slot, false);
        s.repeater->resetToDesign();
        s.repeater->setStripCaption(s.view.caption);
    }
    // The watchdog stops with its full interval restored, and the noted arrival time is forgotten,
    // so a later connection starts its count fresh.
    s.watchdog.stop();
    s.watchdog.setInterval(m_lengths.watchdogMs);
    s.sinceArrival.invalidate();
    s.connectTimer.stop();
    Q_EMIT cellChanged(slot);
}

void StripMonitor::watchdogTick(int slot)
{
    // Only a registered slot whose data socket is unconnected is dropped; a connecting or
    // connected socket keeps the slot.
    if (!m_tables.info[static_cast<std::size_t>(slot)].isRegistered() ||
        m_sockets->dataState(slot) != DataSocketState::Unconnected)
        return;
    m_sockets->abortData(slot);
    dropSlot(slot);
}

void StripMonitor::setRepeaterVisible(int slot, bool visible)
{
    Slot &s = slotAt(slot);
    // Repeated calls with the same visibility emit nothing.
    if (s.repeaterVisible == visible)
        return;
    s.repeaterVisible = visible;
    Q_EMIT repeaterVisibilityChanged(slot, visible);
}

void StripMonitor::lblStripClick(int slot)
{
    // A nonzero suppress value swallows exactly one click and is reset to 0.
    if (m_suppressStripClick != 0) {
        m_suppressStripClick = 0;
        return;
    }
    Slot &s = slotAt(slot);
    if (!s.repeater)
        return;
    if (s.repeaterVisible) {
        setRepeaterVisible(slot, false);
        return;
    }
    setRepeaterVisible(slot, true);
    // Showing the repeater on a connected slot sends the data request again.
    if (m_sockets->dataState(slot) == DataSocketState::Connected)
        m_sockets->writeData(slot, kDataRequest);
}
