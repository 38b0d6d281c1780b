// Real playback through OpenAL Soft's wave output, which writes whatever is
// mixed into a file (see the test's ALSOFT_CONF); the file is read back and
// measured. The output runs in real time, so these tests wait for it: for
// what the file holds, never for the clock, since on a busy machine the
// mixer falls behind and catches up.
#include "core/sound/soundbank.h"
#include "core/sound/soundslots.h"
#include "platform/openalsounddevice.h"
#include "support/missingcomponent.h"
#include "support/namedpipe.h"
#include "support/wavtools.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

class TestOpenAlSound : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void attenuationIsMeasuredInTheOutput();
    void twoSlotsOfOneFileSoundTogether();
    void replayRestartsFromTheBeginning();
    void unreadableFileGivesNoBuffer();
    void lastOfAThousandPicksIsHeard();
    void outputPausesWhileSilentAndResumesForAPlay();

private:
    QString tone(const QString &name, double frequency, int milliseconds);
    wavtools::Recording record(const std::function<void(SoundSlots &)> &play);
    wavtools::Recording soFar() const { return wavtools::read(m_output); }
    bool waitUntilPlayedOut(int milliseconds) const;

    QTemporaryDir m_dir;
    QString m_output;
};

void TestOpenAlSound::initTestCase()
{
    m_output = qEnvironmentVariable("SOUND_OUT_FILE");
    QVERIFY2(!m_output.isEmpty(), "run through ctest: it sets up the wave output");
    QVERIFY(m_dir.isValid());
}

QString TestOpenAlSound::tone(const QString &name, double frequency, int milliseconds)
{
    const QString path = m_dir.filePath(name);
    if (!QFile::exists(path))
        [&] {
            QVERIFY(wavtools::writeTone(path, frequency, milliseconds, 0.5));
        }();
    return path;
}

// Waits until the output, while the device writes it, has gone on for the
// given time past what it held at the call and ends in quiet: then every
// sound started before the call and no longer than that (less the mixer's
// few milliseconds) has been mixed whole. The deadline is for a busy machine.
bool TestOpenAlSound::waitUntilPlayedOut(int milliseconds) const
{
    const std::size_t from = soFar().left.size();
    return QTest::qWaitFor(
        [&] {
            const wavtools::Recording now = soFar();
            return now.sampleRate > 0 &&
                   now.left.size() >= from + std::size_t(now.sampleRate) * std::size_t(milliseconds) / 1000 &&
                   wavtools::quietAtEndMs(now) >= 50;
        },
        20000);
}

wavtools::Recording TestOpenAlSound::record(const std::function<void(SoundSlots &)> &play)
{
    QString error;
    {
        std::unique_ptr<OpenAlSoundDevice> device = OpenAlSoundDevice::open(&error);
        if (!device) {
            qWarning("no sound output: %s", qPrintable(error));
            return {};
        }
        SoundSlots slots(*device);
        play(slots);
    } // closing the device finishes the file
    return wavtools::read(m_output);
}

void TestOpenAlSound::attenuationIsMeasuredInTheOutput()
{
    const QString file = tone(u"a440.wav"_s, 440, 300);
    const wavtools::Recording recording = record([&](SoundSlots &slots) {
        const int loud = slots.loadSound(file);
        const int soft = slots.loadSound(file);
        slots.setSlotVolume(loud, 0);
        slots.setSlotVolume(soft, -1500);
        slots.playSound(loud);
        QVERIFY(waitUntilPlayedOut(400));
        slots.playSound(soft);
        QVERIFY(waitUntilPlayedOut(400));
    });
    if (QTest::currentTestFailed())
        return;
    const auto found = wavtools::bursts(recording, 1e-3);
    QCOMPARE(found.size(), std::size_t(2));
    const double db = 20.0 * std::log10(wavtools::middleRms(recording, found[0]) /
                                        wavtools::middleRms(recording, found[1]));
    QVERIFY2(std::fabs(db - 15.0) < 0.5, qPrintable(u"measured %1 dB"_s.arg(db)));
}

void TestOpenAlSound::twoSlotsOfOneFileSoundTogether()
{
    const QString file = tone(u"a100.wav"_s, 100, 300);
    const wavtools::Recording recording = record([&](SoundSlots &slots) {
        const int left = slots.loadSound(file);
        const int right = slots.loadSound(file);
        slots.playSound(left);
        QVERIFY(waitUntilPlayedOut(400));
        slots.playSound(left);
        slots.playSound(right);
        QVERIFY(waitUntilPlayedOut(400));
    });
    if (QTest::currentTestFailed())
        return;
    const auto found = wavtools::bursts(recording, 1e-3);
    QCOMPARE(found.size(), std::size_t(2));
    const double ratio = wavtools::middleRms(recording, found[1]) / wavtools::middleRms(recording, found[0]);
    // Two copies of the same tone started together add up to about twice as loud.
    QVERIFY2(ratio > 1.6 && ratio < 2.1, qPrintable(u"ratio %1"_s.arg(ratio)));
}

void TestOpenAlSound::replayRestartsFromTheBeginning()
{
    // A tone of a second whose quiet first 50 ms show, in the output, where
    // it began each time.
    const QString file = m_dir.filePath(u"marked300.wav"_s);
    QVERIFY(wavtools::writeMarkedTone(file, 300, 50, 1000, 0.15, 0.5));
    std::size_t askedBy = 0; // the output's length once the replay was asked for
    const wavtools::Recording recording = record([&](SoundSlots &slots) {
        const int slot = slots.loadSound(file);
        slots.playSound(slot);
        // Replayed once the output is well past the mark.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const wavtools::Recording now = soFar();
                const auto found = wavtools::bursts(now);
                return !found.empty() && found.back().milliseconds(now.sampleRate) >= 150;
            },
            20000));
        slots.playSound(slot);
        askedBy = soFar().left.size();
        QVERIFY(waitUntilPlayedOut(1200));
    });
    if (QTest::currentTestFailed())
        return;
    const auto found = wavtools::bursts(recording, 1e-3);
    QCOMPARE(found.size(), std::size_t(1));
    // It began twice, the second time while it still sounded, and the second
    // start played the whole second.
    const std::vector<std::size_t> starts = wavtools::markStarts(recording, found[0]);
    QCOMPARE(starts.size(), std::size_t(2));
    QCOMPARE(starts[0], found[0].begin);
    const double rate = recording.sampleRate;
    const double before = 1000.0 * double(starts[1] - found[0].begin) / rate;
    const double after = 1000.0 * double(found[0].end - starts[1]) / rate;
    const double askedAt = 1000.0 * double(askedBy) / rate;
    const double restartedAt = 1000.0 * double(starts[1]) / rate;
    const QString figures = u"sounded %1 ms before the restart at %2 ms (asked by %3 ms), %4 ms after"_s.arg(before)
                                .arg(restartedAt)
                                .arg(askedAt)
                                .arg(after);
    qInfo("%s", qPrintable(figures));
    QVERIFY2(before >= 140, qPrintable(figures));
    // The mixer takes a play at its next few milliseconds.
    QVERIFY2(restartedAt <= askedAt + 100, qPrintable(figures));
    QVERIFY2(std::fabs(after - 1000) <= 15, qPrintable(figures));
    // Never two at once.
    float peak = 0;
    for (std::size_t i = found[0].begin; i < found[0].end; ++i)
        peak = std::max(peak, std::fabs(recording.left[i]));
    QVERIFY(peak < 1.3 * std::sqrt(2.0) * wavtools::middleRms(recording, found[0]));
}

void TestOpenAlSound::unreadableFileGivesNoBuffer()
{
    QString error;
    std::unique_ptr<OpenAlSoundDevice> device = OpenAlSoundDevice::open(&error);
    QVERIFY2(device, qPrintable(error));
    QFile junk(m_dir.filePath(u"junk.wav"_s));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("RIFF not really a wave file");
    junk.close();
    QVERIFY(!device->createBufferFromFile(junk.fileName(), false));
    QVERIFY(!device->createBufferFromFile(m_dir.filePath(u"absent.wav"_s), false));
    QVERIFY(device->createBufferFromFile(tone(u"a440.wav"_s, 440, 300), false));

    // A named pipe is not waited on, and the log says why it gave nothing;
    // a link to a wave file is followed.
    const QString pipePath = m_dir.filePath(u"pipe.wav"_s);
    NamedPipe pipe(pipePath);
    QVERIFY(pipe.isMade());
    QTest::ignoreMessage(
        QtWarningMsg,
        qPrintable(u"The sound %1 was not loaded: it is a named pipe, not a file"_s.arg(pipePath)));
    QVERIFY(!device->createBufferFromFile(pipePath, false));
    QVERIFY(QFile::link(m_dir.filePath(u"a440.wav"_s), m_dir.filePath(u"linked.wav"_s)));
    QVERIFY(device->createBufferFromFile(m_dir.filePath(u"linked.wav"_s), false));
}

namespace {

int threadCount()
{
    return int(QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

void TestOpenAlSound::lastOfAThousandPicksIsHeard()
{
    const QString tried = tone(u"a200.wav"_s, 200, 250);
    const QString last = tone(u"a600.wav"_s, 600, 250);
    int sources = 0;
    {
        QString error;
        std::unique_ptr<OpenAlSoundDevice> device = OpenAlSoundDevice::open(&error);
        QVERIFY2(device, qPrintable(error));
        SoundSlots slots(*device);
        // Each pick loads into a new slot, as the configuration window's
        // lists do, and is tried at once; every other try is cut short.
        SoundBank bank(slots);
        for (int pick = 1; pick < 1000; ++pick) {
            const int type = pick % kSoundTypeCount;
            bank.loadTypeFile(type, m_dir.path(), QFileInfo(tried).fileName());
            bank.setSoundVolume(type, kDefaultVolumeLevel);
            bank.playSound(type);
            if (pick % 2 == 0)
                bank.stopSound(type);
        }
        QVERIFY(waitUntilPlayedOut(400));
        bank.loadTypeFile(0, m_dir.path(), QFileInfo(last).fileName());
        bank.setSoundVolume(0, kDefaultVolumeLevel);
        bank.playSound(0);
        QVERIFY(waitUntilPlayedOut(400));
        QCOMPARE(slots.count(), 1000);
        sources = device->sourceCount();
    } // closing the device finishes the file
    const wavtools::Recording recording = wavtools::read(m_output);
    QVERIFY(sources > 0 && sources <= OpenAlSoundDevice::kMaxSources);
    // The tries sound first, then the last pick on its own, whole, at its own pitch.
    const auto found = wavtools::bursts(recording, 1e-3);
    QVERIFY2(found.size() >= 2, qPrintable(u"%1 bursts"_s.arg(found.size())));
    const double length = found.back().milliseconds(recording.sampleRate);
    QVERIFY2(length > 200 && length < 320, qPrintable(u"sounded %1 ms"_s.arg(length)));
    const double pitch = wavtools::middleFrequency(recording, found.back());
    QVERIFY2(std::fabs(pitch - 600) < 30, qPrintable(u"heard %1 Hz"_s.arg(pitch)));
}

void TestOpenAlSound::outputPausesWhileSilentAndResumesForAPlay()
{
    const QString first = tone(u"a440.wav"_s, 440, 300);
    const QString second = tone(u"a300-400ms.wav"_s, 300, 400);
    QString error;
    std::unique_ptr<OpenAlSoundDevice> device = OpenAlSoundDevice::open(&error);
    QVERIFY2(device, qPrintable(error));
    if (!device->canPause())
        SKIP_MISSING_COMPONENT(QStringLiteral("this OpenAL cannot pause its output"));
    device->setPauseDelay(200);
    SoundSlots slots(*device);
    const int a = slots.loadSound(first);
    const int b = slots.loadSound(second);

    const int running = threadCount();
    slots.playSound(a);
    QTRY_VERIFY_WITH_TIMEOUT(device->isPaused(), 20000);
    // The mixer thread is gone, so the idle output wakes nobody.
    QVERIFY2(threadCount() < running,
             qPrintable(u"%1 threads, %2 while running"_s.arg(threadCount()).arg(running)));
    // Not paused before the sound had ended: it was heard whole.
    const wavtools::Recording beforePause = wavtools::read(m_output);
    const auto before = wavtools::bursts(beforePause);
    QCOMPARE(before.size(), std::size_t(1));
    const double firstLength = before[0].milliseconds(beforePause.sampleRate);
    QVERIFY2(firstLength > 280 && firstLength < 360, qPrintable(u"sounded %1 ms"_s.arg(firstLength)));

    slots.playSound(b);
    QVERIFY(!device->isPaused());
    // Paused again once the sound has been mixed whole.
    QTRY_VERIFY_WITH_TIMEOUT(device->isPaused(), 20000);
    device.reset();

    // Heard in full from its first sample: about 400 ms, from the moment the
    // output started again.
    const wavtools::Recording afterResume = wavtools::readAfterResume(m_output, beforePause);
    const auto found = wavtools::bursts(afterResume);
    QCOMPARE(found.size(), std::size_t(1));
    const double startMs = 1000.0 * double(found[0].begin) / afterResume.sampleRate;
    const double length = found[0].milliseconds(afterResume.sampleRate);
    QVERIFY2(startMs < 60, qPrintable(u"started after %1 ms"_s.arg(startMs)));
    QVERIFY2(length > 380 && length < 460, qPrintable(u"sounded %1 ms"_s.arg(length)));
}

QTEST_GUILESS_MAIN(TestOpenAlSound)
#include "tst_openalsound.moc"
