// Starts the real program offscreen in a home folder of its own and ends it
// the way a desktop session or service manager would.
#include "support/filebytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

// Runs the built program as a child process, so each test sees real exit codes, stderr and files
// written.
class TestProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsThroughShutdownOnSignal_data();
    void endsThroughShutdownOnSignal();
    void endsWithOneLineWithoutSoundOutput();

private:
    QProcessEnvironment environment(const QTemporaryDir &home);
};

namespace {

// True once the process has installed a handler for the signal, so the
// signal is no longer fatal: read from the kernel's view of the process.
bool catchesSignal(qint64 pid, int signalNumber)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // Files under /proc report a size of 0, so read until no more comes.
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            // SigCgt is a hex mask of caught signals in which signal n is bit n-1; SIGTERM, 15 on
            // Linux, is bit 14, value 0x4000.
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask & (1ULL << (signalNumber - 1)));
        }
    }
    return false;
}

} // namespace

void TestProcess::endsThroughShutdownOnSignal_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // With defaults.kub already holding these bytes, a SIGTERM shutdown must leave them unchanged.
    QTest::newRow("SIGTERM keeps France")
        << int(SIGTERM) << QByteArray("France\r\n1\r\n") << QByteArray("France\r\n1\r\n");
    // With no defaults.kub at start, a SIGINT shutdown must write the file with the values shown.
    QTest::newRow("SIGINT writes design values")
        << int(SIGINT) << QByteArray() << QByteArray("Default Country\r\n0\r\n");
}

void TestProcess::endsThroughShutdownOnSignal()
{
    QFETCH(int, signalNumber);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString data = home.filePath(u"Documents/CorvData/"_s);
    QVERIFY(testfiles::makeDataTree(home.filePath(u"Documents"_s)));
    const QString defaults = data + u"defaults.kub";
    // An empty before leaves the file absent, so the program starts without one.
    if (!before.isEmpty()) {
        QFile file(defaults);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    // XDG_RUNTIME_DIR points here, and the XDG base directory specification requires that folder
    // to be owner-only (0700).
    QVERIFY(QDir().mkpath(home.filePath(u"runtime"_s)));
    QVERIFY(QFile::setPermissions(home.filePath(u"runtime"_s),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QProcess program;
    program.setProcessEnvironment(environment(home));
    // The program's stderr goes straight to the test output instead of being captured.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QString::fromUtf8(STRIPMONITOR_EXE), {});
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));

    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms for up to 20 s; a signal sent before the handler is installed would end
    // the process by its default action, which the test would report as a crash rather than a
    // shutdown.
    while (!catchesSignal(program.processId(), signalNumber) && waited.elapsed() < 20000)
        QTest::qWait(20);
    QVERIFY2(catchesSignal(program.processId(), signalNumber), "the program never took over the signal");

    ::kill(static_cast<pid_t>(program.processId()), signalNumber);
    // The program must run its own shutdown and end with exit code 0.
    QVERIFY(program.waitForFinished(20000));
    // After a crash the exit code is the signal that ended the program.
    QVERIFY2(program.exitStatus() == QProcess::NormalExit,
             qPrintable(u"the program was ended by signal %1"_s.arg(program.exitCode())));
    QCOMPARE(program.exitCode(), 0);

    QFile written(defaults);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The shutdown must leave defaults.kub exactly as the test row expects.
    QCOMPARE(written.readAll(), after);
}

// Moves HOME, the config folder and the runtime folder into the temporary home, so a run touches
// none of the user's files. It also runs Qt offscreen without a display and selects OpenAL Soft's
// null driver, so sound opens without hardware.
QProcessEnvironment TestProcess::environment(const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, home.path());
    env.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u".config"_s));
    env.insert(u"XDG_RUNTIME_DIR"_s, home.filePath(u"runtime"_s));
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"ALSOFT_DRIVERS"_s, u"null"_s);
    return env;
}

// With ALSA naming a card that does not exist, the program must stop with exit code 1 and write
// exactly one stderr line. It must also write no defaults.kub.
void TestProcess::endsWithOneLineWithoutSoundOutput()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir().mkpath(home.filePath(u"Documents/CorvData/sounds"_s)));
    QVERIFY(QDir().mkpath(home.filePath(u"runtime"_s)));
    QVERIFY(QFile::setPermissions(home.filePath(u"runtime"_s),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // The sound card the configuration names does not exist.
    const QString conf = home.filePath(u"alsoft.conf"_s);
    QFile confFile(conf);
    QVERIFY(confFile.open(QIODevice::WriteOnly));
    confFile.write("[alsa]\ndevice=no-such-card\n");
    confFile.close();
    QProcessEnvironment env = environment(home);
    // Replaces the null driver from environment(), so ALSA with the missing device is the only
    // driver tried.
    env.insert(u"ALSOFT_DRIVERS"_s, u"alsa"_s);
    env.insert(u"ALSOFT_CONF"_s, conf);

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QString::fromUtf8(STRIPMONITOR_EXE), {});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    // The channel mode is left at its default here, so standard error is captured rather than
    // forwarded.
    const QByteArray errors = program.readAllStandardError();
    QCOMPARE(errors.count('\n'), 1);
    QVERIFY2(errors.startsWith("Strip Monitor: cannot start without sound output"), errors.constData());
    QVERIFY(!QFile::exists(home.filePath(u"Documents/CorvData/defaults.kub"_s)));
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
