// The mixer table against a fake mixer, and once against this machine's ALSA.
#include "core/sound/mixercontrols.h"
#include "platform/alsamixer.h"
#include "support/fakemixer.h"

#include <alsa/asoundlib.h>

#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace QTest {
// Gives QCOMPARE a readable form for a table entry when a comparison fails, such as {id 42,
// 0..65535}, or "empty" when there is no value. The text is copied with qstrdup because QTest
// frees the returned buffer itself.
template <> inline char *toString(const std::optional<MixerControl> &control)
{
    if (!control)
        return qstrdup("empty");
    return qstrdup(QByteArray("{id " + QByteArray::number(control->id) + ", " +
                              QByteArray::number(control->minimum) + ".." +
                              QByteArray::number(control->maximum) + '}')
                       .constData());
}
// A recorded write prints as {id 42 <- 32750}, so a failed comparison of write lists shows which
// control got which value.
template <> inline char *toString(const FakeMixer::Write &write)
{
    return qstrdup(
        QByteArray("{id " + QByteArray::number(write.id) + " <- " + QByteArray::number(write.value) + '}')
            .constData());
}
// The line prints as its underlying integer, and the kind as "volume" or "mute".
template <> inline char *toString(const FakeMixer::Lookup &lookup)
{
    return qstrdup(QByteArray("{line " + QByteArray::number(static_cast<int>(lookup.first)) + ", " +
                              (lookup.second == MixerControlKind::Volume ? "volume" : "mute") + '}')
                       .constData());
}
} // namespace QTest

namespace {

// Sends everything written to stderr into a file until finish(), so a test can
// check that a library printed nothing.
class StderrCapture final
{
    // A copy would hold the same saved descriptor, so both objects would restore and close it.
    Q_DISABLE_COPY_MOVE(StderrCapture)

public:
    // If the temporary file cannot be opened, m_saved stays -1: isCapturing() reports false and
    // restore() does nothing.
    StderrCapture()
    {
        if (!m_file.open())
            return;
        // Flushing first sends anything already buffered to the real stderr instead of into the
        // file.
        std::fflush(stderr);
        // The duplicate keeps the real stderr open so that restore() can put it back.
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    // This restores stderr even when a failed QVERIFY returns before finish() is called.
    ~StderrCapture() { restore(); }

    bool isCapturing() const { return m_saved >= 0; }

    // Restoring comes first because it flushes the last buffered output into the file. The seek
    // makes the read start at the first byte.
    QByteArray finish()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    // Setting m_saved to -1 at the end makes a second call do nothing, so the destructor after
    // finish() is harmless.
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

// This is computed at compile time, because tableIndex is usable in a constant expression.
constexpr int kIndexOfWaveOutVolume = MixerControls::tableIndex(MixerLine::WaveOut, MixerControlKind::Volume);

} // namespace

class TestMixer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setMixerControlValueScalesAndLimits_data();
    void setMixerControlValueScalesAndLimits();
    void setMixerControlValueReportsRefusedWrite();
    void setMixerControlWritesMagnitude_data();
    void setMixerControlWritesMagnitude();
    void setSpeakerMuteWritesSpeakersMuteEntry();
    void emptyEntriesWriteNothing();
    void mixerInitRejectsDevice_data();
    void mixerInitRejectsDevice();
    void mixerInitFailsWhenOpenFails();
    void mixerInitFillsTableInOrder();
    void mixerInitKeepsEntryOnFailedLookup();
    void alsaMixerRunsSilently();
};

// These rows expect integer scaling of a 0..100 value onto the range, clamped to minimum..maximum.
// For example, 65535 / 100 = 655 and 655 * 50 = 32750. On 0..200, 3 becomes 6. Scaled 1 gives 655,
// which the raised minimum lifts to 1000.
void TestMixer::setMixerControlValueScalesAndLimits_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("written");

    QTest::newRow("half of a 16-bit range") << 0 << 65535 << 50 << 32750;
    QTest::newRow("over 100 percent is limited") << 0 << 65535 << 150 << 65535;
    QTest::newRow("zero") << 0 << 65535 << 0 << 0;
    QTest::newRow("negative is raised to the minimum") << 0 << 65535 << -1 << 0;
    QTest::newRow("range of 200 scales by two") << 0 << 200 << 3 << 6;
    QTest::newRow("range of 100 is written as given") << 0 << 100 << 37 << 37;
    QTest::newRow("range of 100 is limited") << 0 << 100 << 150 << 100;
    QTest::newRow("mute on") << 0 << 1 << 1 << 1;
    QTest::newRow("mute off") << 0 << 1 << 0 << 0;
    QTest::newRow("below a raised minimum") << 10 << 100 << 5 << 10;
    QTest::newRow("scaled below a raised minimum") << 1000 << 65535 << 1 << 1000;
}

// Each row builds a fresh fake, so the fake should record exactly one write to id 42.
void TestMixer::setMixerControlValueScalesAndLimits()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(int, written);

    FakeMixer mixer;
    MixerControls controls(mixer);
    const MixerControl control{42, minimum, maximum};
    QVERIFY(controls.setMixerControlValue(control, value));
    QCOMPARE(mixer.writes, (QList<FakeMixer::Write>{{42, written}}));
}

// A refused write is still recorded by the fake with its scaled value. Only the return value
// reports the refusal.
void TestMixer::setMixerControlValueReportsRefusedWrite()
{
    FakeMixer mixer;
    mixer.writeFails = true;
    MixerControls controls(mixer);
    QVERIFY(!controls.setMixerControlValue(MixerControl{3, 0, 65535}, 50));
    QCOMPARE(mixer.writes, (QList<FakeMixer::Write>{{3, 32750}}));
}

// A negative value is written by its magnitude: -50 gives the same 32750 as 50. INT_MIN has no
// positive int, and that row expects the maximum.
void TestMixer::setMixerControlWritesMagnitude_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("written");

    QTest::newRow("-1 sets 1") << 100 << -1 << 1;
    QTest::newRow("-50 sets half") << 65535 << -50 << 32750;
    QTest::newRow("most negative int sets the maximum") << 65535 << INT_MIN << 65535;
}

// mixerInit must run first, so that the wave-out volume entry is filled before it is written
// through its table index.
void TestMixer::setMixerControlWritesMagnitude()
{
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(int, written);

    FakeMixer mixer;
    const MixerControl wave = mixer.addControl(MixerLine::WaveOut, MixerControlKind::Volume, 0, maximum);
    MixerControls controls(mixer);
    QVERIFY(controls.mixerInit(0));

    controls.setMixerControl(kIndexOfWaveOutVolume, value);
    QCOMPARE(mixer.writes, (QList<FakeMixer::Write>{{wave.id, written}}));
}

// The speakers' volume and the wave-out mute are added only as distractors. Both writes must reach
// the speakers' mute id, in call order.
void TestMixer::setSpeakerMuteWritesSpeakersMuteEntry()
{
    FakeMixer mixer;
    mixer.addControl(MixerLine::Speakers, MixerControlKind::Volume, 0, 65535);
    const MixerControl speakersMute = mixer.addControl(MixerLine::Speakers, MixerControlKind::Mute, 0, 1);
    mixer.addControl(MixerLine::WaveOut, MixerControlKind::Mute, 0, 1);
    MixerControls controls(mixer);
    QVERIFY(controls.mixerInit(0));

    controls.setSpeakerMute(0);
    controls.setSpeakerMute(1);
    QCOMPARE(mixer.writes, (QList<FakeMixer::Write>{{speakersMute.id, 0}, {speakersMute.id, 1}}));
}

void TestMixer::emptyEntriesWriteNothing()
{
    // Everything but the speakers' mute, which most hardware without a master
    // switch lacks.
    FakeMixer mixer;
    mixer.addControl(MixerLine::Speakers, MixerControlKind::Volume, 0, 65535);
    mixer.addControl(MixerLine::WaveOut, MixerControlKind::Mute, 0, 1);
    MixerControls controls(mixer);
    QVERIFY(controls.mixerInit(0));

    // A missing entry, an index below zero, and an index equal to kTableSize must all be ignored
    // without writing.
    controls.setSpeakerMute(0);
    controls.setMixerControl(MixerControls::tableIndex(MixerLine::LineIn, MixerControlKind::Volume), 50);
    controls.setMixerControl(14, 1); // past the fourteen controls: always empty
    controls.setMixerControl(-1, 1);
    controls.setMixerControl(MixerControls::kTableSize, 1);
    QCOMPARE(mixer.writes, QList<FakeMixer::Write>());
}

// A device is accepted only in the range 0 to devices - 1. With no sound card, even device 0 is
// out of range.
void TestMixer::mixerInitRejectsDevice_data()
{
    QTest::addColumn<int>("devices");
    QTest::addColumn<int>("device");

    QTest::newRow("negative") << 1 << -1;
    QTest::newRow("one past the last") << 2 << 2;
    QTest::newRow("no sound card") << 0 << 0;
}

// A rejected device is refused before any open or lookup, so the table stays empty and the later
// mute writes nothing.
void TestMixer::mixerInitRejectsDevice()
{
    QFETCH(int, devices);
    QFETCH(int, device);

    FakeMixer mixer;
    mixer.devices = devices;
    mixer.addControl(MixerLine::Speakers, MixerControlKind::Mute, 0, 1);
    MixerControls controls(mixer);

    QVERIFY(!controls.mixerInit(device));
    QCOMPARE(mixer.openedDevices, QList<int>());
    QCOMPARE(mixer.lookups, QList<FakeMixer::Lookup>());
    controls.setSpeakerMute(0);
    QCOMPARE(mixer.writes, QList<FakeMixer::Write>());
}

// The open is tried once, on device 0. After it fails no lookup is made and every entry stays
// empty.
void TestMixer::mixerInitFailsWhenOpenFails()
{
    FakeMixer mixer;
    mixer.openFails = true;
    mixer.addControl(MixerLine::Speakers, MixerControlKind::Mute, 0, 1);
    MixerControls controls(mixer);

    QVERIFY(!controls.mixerInit(0));
    QCOMPARE(mixer.openedDevices, QList<int>{0});
    QCOMPARE(mixer.lookups, QList<FakeMixer::Lookup>());
    for (const std::optional<MixerControl> &entry : controls.mixerControls())
        QCOMPARE(entry, std::optional<MixerControl>());
}

// Seven lines are looked up twice over: first every volume, then every mute, each pass in the
// order listed below.
void TestMixer::mixerInitFillsTableInOrder()
{
    // A typical on-board card: no synthesizer, CD, auxiliary or line in, and a
    // microphone with a switch but no volume on the output side.
    FakeMixer mixer;
    mixer.devices = 2;
    const MixerControl speakers = mixer.addControl(MixerLine::Speakers, MixerControlKind::Volume, 0, 87);
    const MixerControl speakersMute = mixer.addControl(MixerLine::Speakers, MixerControlKind::Mute, 0, 1);
    const MixerControl wave = mixer.addControl(MixerLine::WaveOut, MixerControlKind::Volume, 0, 255);
    const MixerControl waveMute = mixer.addControl(MixerLine::WaveOut, MixerControlKind::Mute, 0, 1);
    const MixerControl micMute = mixer.addControl(MixerLine::Microphone, MixerControlKind::Mute, 0, 1);
    MixerControls controls(mixer);

    QVERIFY(controls.mixerInit(1));
    QCOMPARE(mixer.openedDevices, QList<int>{1});

    const QList<MixerLine> order = {MixerLine::Speakers, MixerLine::Microphone,  MixerLine::Auxiliary,
                                    MixerLine::CdAudio,  MixerLine::Synthesizer, MixerLine::WaveOut,
                                    MixerLine::LineIn};
    QList<FakeMixer::Lookup> expectedLookups;
    for (const MixerControlKind kind : {MixerControlKind::Volume, MixerControlKind::Mute}) {
        for (const MixerLine line : order)
            expectedLookups.append({line, kind});
    }
    QCOMPARE(mixer.lookups, expectedLookups);

    // A default Table holds empty entries, so the indices not set here must stay empty after the
    // init.
    MixerControls::Table expected;
    expected[0] = speakers;
    expected[5] = wave;
    expected[7] = speakersMute;
    expected[9] = micMute;
    expected[12] = waveMute;
    // Each entry is checked on its own, so a failure message names the index that differs.
    for (int i = 0; i < MixerControls::kTableSize; ++i) {
        const QByteArray where = "entry " + QByteArray::number(i);
        QVERIFY2(controls.mixerControls()[i] == expected[i], where.constData());
    }
    // Filling the table reads the mixer only; it writes nothing.
    QCOMPARE(mixer.writes, QList<FakeMixer::Write>());
}

// On the second init the lookup for the speakers' mute fails. The entry found the first time is
// kept, while the newly added wave-out volume is filled in.
void TestMixer::mixerInitKeepsEntryOnFailedLookup()
{
    FakeMixer mixer;
    const MixerControl speakersMute = mixer.addControl(MixerLine::Speakers, MixerControlKind::Mute, 0, 1);
    MixerControls controls(mixer);
    QVERIFY(controls.mixerInit(0));

    mixer.removeControl(MixerLine::Speakers, MixerControlKind::Mute);
    const MixerControl wave = mixer.addControl(MixerLine::WaveOut, MixerControlKind::Volume, 0, 100);
    QVERIFY(controls.mixerInit(0));
    QCOMPARE(controls.mixerControls()[MixerControls::kSpeakerMuteIndex], std::optional(speakersMute));
    QCOMPARE(controls.mixerControls()[kIndexOfWaveOutVolume], std::optional(wave));
}

// The capture spans the whole block, including the destructors of the mixer objects, so output
// printed while they close is caught too. The result depends on this machine, so only a missing
// card is checked for a failed init.
void TestMixer::alsaMixerRunsSilently()
{
    StderrCapture capture;
    QVERIFY(capture.isCapturing());
    {
        AlsaMixer alsa;
        const int devices = alsa.deviceCount();
        QVERIFY(devices >= 0);
        MixerControls controls(alsa);
        const bool opened = controls.mixerInit(0);
        if (devices == 0)
            QVERIFY(!opened);
        controls.setSpeakerMute(0);

        // Any later ALSA failure stays quiet as well; without a sound card the
        // default device is one that fails with a screenful of messages.
        snd_mixer_t *raw = nullptr;
        // Raw ALSA calls are made here on purpose. The attach result is not checked, because only
        // the silence of stderr is under test.
        QCOMPARE(snd_mixer_open(&raw, 0), 0);
        snd_mixer_attach(raw, "default");
        snd_mixer_close(raw);
    }
    // This is called after the inner scope so that output from the destructors is included.
    QCOMPARE(capture.finish(), QByteArray());
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestMixer)
#include "tst_mixer.moc"
