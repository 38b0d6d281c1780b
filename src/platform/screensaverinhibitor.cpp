/*
 * Asks the desktop's screen-saver service over the session D-Bus to hold off, and keeps the cookie
 * that comes back. isInhibited() reports whether a cookie arrived, and answered() fires once the
 * bus has replied.
 */
#include "screensaverinhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

using namespace Qt::StringLiterals;

ScreenSaverInhibitor::ScreenSaverInhibitor(QObject *parent) : QObject(parent) {}

void ScreenSaverInhibitor::inhibit(const QString &applicationName, const QString &reason)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(u"org.freedesktop.ScreenSaver"_s, u"/org/freedesktop/ScreenSaver"_s,
                                       u"org.freedesktop.ScreenSaver"_s, u"Inhibit"_s);
    call << applicationName << reason;
    // Parented to this object, so the watcher goes with it if no answer comes; otherwise it
    // removes itself with deleteLater().
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<uint> reply = *w;
        // No service on the bus is not an error: there is no screen saver to stop.
        if (reply.isValid())
            m_cookie = reply.value();
        w->deleteLater();
        Q_EMIT answered();
    });
}
