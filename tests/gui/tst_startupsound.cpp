// The intro sound really plays when the program starts: the whole start-up
// runs against OpenAL Soft's wave output and the written file is measured.
#include "gui/app/application.h"
#include "platform/epollstripsockets.h"
#include "platform/openalsounddevice.h"
#include "support/wavtools.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

class TestStartupSound : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void introSoundPlaysOnceAtStartUp();
};

void TestStartupSound::introSoundPlaysOnceAtStartUp()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString sounds = documents + u"/CorvData/sounds/"_s;
    QDir(documents).removeRecursively();
    QVERIFY(QDir().mkpath(sounds));
    QVERIFY(wavtools::writeTone(sounds + u"on_saber.wav"_s, 440, 300, 0.5));
    QVERIFY(wavtools::writeTone(sounds + u"buzz1.wav"_s, 880, 300, 0.5));
    const QString output = qEnvironmentVariable("SOUND_OUT_FILE");
    QFile::remove(output); // an earlier run's

    int endCalls = 0;
    {
        PlatformServices services;
        services.stripSockets = [] {
            return std::make_unique<EpollStripSockets>();
        };
        services.openSoundDevice = [](QString *error) -> std::unique_ptr<SoundDevice> {
            return OpenAlSoundDevice::open(error);
        };
        Application app(std::move(services), [&](int) { ++endCalls; });
        QVERIFY(app.main());
        // Until the output, as written so far, holds the intro and a stretch
        // of quiet after it long enough for a second one to have begun.
        QVERIFY(QTest::qWaitFor(
            [&output] {
                const wavtools::Recording now = wavtools::read(output);
                return !wavtools::bursts(now).empty() && wavtools::quietAtEndMs(now) >= 300;
            },
            20000));
        app.quitApplication();
    } // the sound output closes with the program, finishing the file
    QCOMPARE(endCalls, 1);

    const wavtools::Recording recording = wavtools::read(output);
    const auto found = wavtools::bursts(recording);
    QCOMPARE(found.size(), std::size_t(1));
    const double length = found[0].milliseconds(recording.sampleRate);
    QVERIFY2(length > 250 && length < 380, qPrintable(u"sounded %1 ms"_s.arg(length)));
    QDir(documents).removeRecursively();
}

QTEST_MAIN(TestStartupSound)
#include "tst_startupsound.moc"
