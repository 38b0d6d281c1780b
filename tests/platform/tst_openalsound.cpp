// Real playback through OpenAL Soft's wave output, which writes whatever is
// mixed into a file (see the test's ALSOFT_CONF); the file is read back and
// measured. The output runs in real time, so these tests wait for it.
#include "core/sound/soundslots.h"
#include "platform/openalsounddevice.h"
#include "support/wavtools.h"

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

private:
    QString tone(const QString &name, double frequency, int milliseconds);
    wavtools::Recording record(const std::function<void(SoundSlots &)> &play);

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
        QTest::qWait(600);
        slots.playSound(soft);
        QTest::qWait(600);
    });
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
        QTest::qWait(600);
        slots.playSound(left);
        slots.playSound(right);
        QTest::qWait(600);
    });
    const auto found = wavtools::bursts(recording, 1e-3);
    QCOMPARE(found.size(), std::size_t(2));
    const double ratio = wavtools::middleRms(recording, found[1]) / wavtools::middleRms(recording, found[0]);
    // Two copies of the same tone started together add up to about twice as loud.
    QVERIFY2(ratio > 1.6 && ratio < 2.1, qPrintable(u"ratio %1"_s.arg(ratio)));
}

void TestOpenAlSound::replayRestartsFromTheBeginning()
{
    const QString file = tone(u"a300.wav"_s, 300, 400);
    const wavtools::Recording recording = record([&](SoundSlots &slots) {
        const int slot = slots.loadSound(file);
        slots.playSound(slot);
        QTest::qWait(150);
        slots.playSound(slot);
        QTest::qWait(800);
    });
    const auto found = wavtools::bursts(recording, 1e-3);
    QCOMPARE(found.size(), std::size_t(1));
    // Restarted after about 150 ms, the 400 ms tone sounds for about 550 ms
    // in all, and never twice at once.
    const double length = found[0].milliseconds(recording.sampleRate);
    QVERIFY2(length > 480 && length < 680, qPrintable(u"sounded %1 ms"_s.arg(length)));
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
}

QTEST_GUILESS_MAIN(TestOpenAlSound)
#include "tst_openalsound.moc"
