// The inhibitor against a private session bus that this test starts, with a
// stand-in screen-saver service registered on it.
#include "platform/screensaverinhibitor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Serves Inhibit under the interface name from Q_CLASSINFO, so the inhibitor's call reaches it as
// it would reach a real screen-saver service.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    // One entry per Inhibit call, in call order, as the application name and the reason joined by
    // "|".
    QStringList calls;

public Q_SLOTS:
    // Exported as a bus method by ExportAllSlots at registration; the returned number goes back to
    // the caller as the reply.
    uint Inhibit(const QString &applicationName, const QString &reason)
    {
        calls.append(applicationName + u'|' + reason);
        return 4711;
    }
};

class TestScreenSaverInhibitor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void inhibitsThroughTheService();
    void noServiceIsNotAnError();

private:
    QProcess m_bus;
    QString m_address;
};

// With --nofork the daemon stays this process's child, so cleanupTestCase can kill it;
// --print-address makes its first output line the bus address read below.
void TestScreenSaverInhibitor::initTestCase()
{
    m_bus.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address"_s});
    QVERIFY2(m_bus.waitForStarted(5000), "dbus-daemon is not installed");
    QVERIFY(m_bus.waitForReadyRead(5000));
    m_address = QString::fromUtf8(m_bus.readLine().trimmed());
    QVERIFY(!m_address.isEmpty());
    // The session bus is looked up from the environment on its first use.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
}

void TestScreenSaverInhibitor::cleanupTestCase()
{
    m_bus.kill();
    m_bus.waitForFinished(5000);
}

// QtTest runs slots in declaration order, so this runs after inhibitsThroughTheService has given
// up the service name. The call then ends in an error from the bus, and answered must still be
// emitted.
void TestScreenSaverInhibitor::noServiceIsNotAnError()
{
    ScreenSaverInhibitor inhibitor;
    QSignalSpy answered(&inhibitor, &ScreenSaverInhibitor::answered);
    inhibitor.inhibit(u"Strip Monitor"_s, u"test"_s);
    // The call comes back with an error from the bus; nothing is inhibited.
    QVERIFY(answered.wait(5000));
    QVERIFY(!inhibitor.isInhibited());
}

void TestScreenSaverInhibitor::inhibitsThroughTheService()
{
    // A second, named connection, so the service name is owned by another bus client than the
    // inhibitor's session connection.
    QDBusConnection service = QDBusConnection::connectToBus(m_address, u"fake-screensaver"_s);
    QVERIFY(service.isConnected());
    FakeScreenSaver fake;
    QVERIFY(
        service.registerObject(u"/org/freedesktop/ScreenSaver"_s, &fake, QDBusConnection::ExportAllSlots));
    QVERIFY(service.registerService(u"org.freedesktop.ScreenSaver"_s));

    ScreenSaverInhibitor inhibitor;
    inhibitor.inhibit(u"Strip Monitor"_s, u"Monitoring the strips"_s);
    QTRY_VERIFY(inhibitor.isInhibited());
    QCOMPARE(fake.calls, QStringList{u"Strip Monitor|Monitoring the strips"_s});

    // Releases the name so that noServiceIsNotAnError finds no owner.
    service.unregisterService(u"org.freedesktop.ScreenSaver"_s);
    QDBusConnection::disconnectFromBus(u"fake-screensaver"_s);
}

QTEST_GUILESS_MAIN(TestScreenSaverInhibitor)
#include "tst_screensaverinhibitor.moc"
