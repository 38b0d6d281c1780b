/*
 * Exercises the sound layer against a fake device that records loaded files, play, stop and volume
 * calls, looping flags and per-buffer volumes. SoundSlots numbers the loaded buffers, reusing the
 * first free slot before appending, and SoundBank keeps one slot per sound type, passing play,
 * stop and volume through SoundSlots to the device. Pure helpers turn a level into centibels of
 * attenuation and centibels into gain, and list or look up .wav names in a folder.
 */
#include "core/sound/soundbank.h"
#include "support/fakesounddevice.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSound : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slotsFillFirstFreeThenAppend();
    void unloadableFileKeepsSlotUsable();
    void volumeNeedsVolumeControl();
    void volumeRule_data();
    void volumeRule();
    void gainFromCentibels_data();
    void gainFromCentibels();
    void bankGivesEveryTypeItsOwnSlot();
    void pickingAFileLoadsANewSlot();
    void wavListIsSortedAndCapped();
    void soundFileFoundWhateverItsCase();
};

void TestSound::slotsFillFirstFreeThenAppend()
{
    FakeSoundDevice device;
    SoundSlots slots(device);
    QCOMPARE(slots.count(), 1);
    // A new SoundSlots already holds one free slot, so the first load fills slot 0 rather than
    // appending.
    QCOMPARE(slots.slot(0).status, u"empty"_s);
    QVERIFY(slots.slot(0).isFree);

    QCOMPARE(slots.loadSound(u"/s/a.wav"_s), 0);
    QCOMPARE(slots.loadSound(u"/s/a.wav"_s), 1);
    QCOMPARE(slots.count(), 2);
    QCOMPARE(slots.slot(1).status, u"Stopped"_s);
    QCOMPARE(slots.slot(1).fileName, u"/s/a.wav"_s);
    QCOMPARE(device.loadedFiles.size(), 2); // the same file, two buffers

    slots.playSound(1);
    QCOMPARE(slots.slot(1).status, u"playing"_s);
    // Playing a slot that is already playing still reaches the device, hence two "play 1" entries
    // below.
    slots.playSound(1);
    slots.stopSound(1);
    QCOMPARE(slots.slot(1).status, u"stopped"_s);
    QCOMPARE(device.calls, (QStringList{u"play 1"_s, u"play 1"_s, u"stop 1"_s}));

    // Slots that do not exist are passed over.
    slots.playSound(7);
    slots.stopSound(-1);
    slots.setSlotVolume(2, -100);
    // With count() at 2, index 2 is past the end, and none of these three calls adds to the
    // device's list.
    QCOMPARE(device.calls.size(), 3);
}

void TestSound::unloadableFileKeepsSlotUsable()
{
    FakeSoundDevice device;
    SoundSlots slots(device);
    // A load that gives no buffer still takes a slot and returns its index.
    const int slot = slots.loadSound(u"/s/missing.wav"_s);
    QCOMPARE(slot, 0);
    QVERIFY(!slots.slot(slot).isFree);
    QVERIFY(!slots.slot(slot).buffer);
    slots.playSound(slot);
    slots.stopSound(slot);
    slots.setSlotVolume(slot, -1500);
    // With no buffer behind the slot, play, stop and volume return before reaching the device.
    QVERIFY(device.calls.isEmpty());
    QCOMPARE(slots.slot(slot).status, u"Stopped"_s);
    // The next load does not reuse it.
    QCOMPARE(slots.loadSound(u"/s/b.wav"_s), 1);
}

void TestSound::volumeNeedsVolumeControl()
{
    FakeSoundDevice device;
    SoundSlots slots(device);
    // The second load uses default options, which allow volume changes and do not loop, as the
    // expected calls and loopingFlags show.
    SoundSlots::LoadOptions plain;
    plain.ctrlVolume = false;
    plain.looping = true;
    const int fixed = slots.loadSound(u"/s/a.wav"_s, plain);
    const int controlled = slots.loadSound(u"/s/a.wav"_s);
    slots.setSlotVolume(fixed, -2000);
    slots.setSlotVolume(controlled, -2000);
    QCOMPARE(device.calls, QStringList{u"volume 1 -2000"_s});
    QCOMPARE(device.loopingFlags, (QList<bool>{true, false}));
}

void TestSound::volumeRule_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("attenuation");
    // The rows fit 500 centibels per level below 10, clamped to the range −10000 to 0. So 7 gives
    // (7 − 10) × 500 = −1500, 11 gives 0 and −20 gives −10000.
    QTest::newRow("10") << 10 << 0;
    QTest::newRow("7") << 7 << -1500;
    QTest::newRow("5") << 5 << -2500;
    QTest::newRow("1") << 1 << -4500;
    QTest::newRow("0") << 0 << -5000;
    QTest::newRow("11") << 11 << 0;
    QTest::newRow("-10") << -10 << -10000;
    QTest::newRow("-20") << -20 << -10000;
}

void TestSound::volumeRule()
{
    QFETCH(int, level);
    QFETCH(int, attenuation);
    QCOMPARE(attenuationForLevel(level), attenuation);
}

void TestSound::gainFromCentibels_data()
{
    QTest::addColumn<int>("centibels");
    QTest::addColumn<double>("gain");
    // The rows fit gain = 10^(centibels / 2000), so −2000 gives 0.1 and −1500 gives 10^−0.75 ≈
    // 0.1778. That formula would give 0.00001 at −10000, but the 1e-12 tolerance requires exact
    // silence, and above 0 the gain stays at 1.
    QTest::newRow("full") << 0 << 1.0;
    QTest::newRow("-20 dB") << -2000 << 0.1;
    QTest::newRow("-15 dB") << -1500 << 0.17782794100389228;
    QTest::newRow("silent") << -10000 << 0.0;
    QTest::newRow("above full is full") << 300 << 1.0;
}

void TestSound::gainFromCentibels()
{
    QFETCH(int, centibels);
    QFETCH(double, gain);
    QVERIFY(qAbs(gainForCentibels(centibels) - gain) < 1e-12);
}

void TestSound::bankGivesEveryTypeItsOwnSlot()
{
    FakeSoundDevice device;
    SoundSlots slots(device);
    SoundBank bank(slots);
    bank.playSound(0); // nothing loaded yet: nothing happens
    QVERIFY(device.calls.isEmpty());

    bank.loadSoundBank(u"/snd/"_s);
    // Each type's file is loaded in turn: type 0 fills free slot 0 and each later one appends, so
    // type n lands in slot n.
    QCOMPARE(slots.count(), kSoundTypeCount);
    for (int type = 0; type < kSoundTypeCount; ++type)
        QCOMPARE(bank.typeSlot(type), type);
    // Types 1 and 2 default to the same file, yet each gets its own buffer.
    QCOMPARE(device.loadedFiles[1], u"/snd/buzz1.wav"_s);
    QCOMPARE(device.loadedFiles[2], u"/snd/buzz1.wav"_s);

    bank.setAllVolumes(7);
    QCOMPARE(device.volumes.size(), std::size_t(kSoundTypeCount));
    for (const auto &[buffer, volume] : device.volumes)
        QCOMPARE(volume, -1500);

    device.calls.clear();
    bank.playSound(static_cast<int>(SoundType::LeftHit));
    bank.playSound(static_cast<int>(SoundType::RightHit));
    bank.stopSound(static_cast<int>(SoundType::LeftHit));
    QCOMPARE(device.calls, (QStringList{u"play 1"_s, u"play 2"_s, u"stop 1"_s}));
}

void TestSound::pickingAFileLoadsANewSlot()
{
    FakeSoundDevice device;
    SoundSlots slots(device);
    SoundBank bank(slots);
    bank.loadSoundBank(u"/snd/"_s);
    // Each call appends a new slot even when the name is unchanged, so after two calls type 3
    // points at index kSoundTypeCount + 1.
    bank.loadTypeFile(3, u"/snd/"_s, u"gong.wav"_s);
    bank.loadTypeFile(3, u"/snd/"_s, u"gong.wav"_s);
    QCOMPARE(bank.files()[3], u"gong.wav"_s);
    QCOMPARE(bank.typeSlot(3), kSoundTypeCount + 1);
    QCOMPARE(slots.count(), kSoundTypeCount + 2);
    QVERIFY(!slots.slot(3).isFree); // the old slot stays loaded
}

void TestSound::wavListIsSortedAndCapped()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto touch = [&](const QString &name) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    };
    for (int i = 119; i >= 0; --i)
        touch(u"s%1.wav"_s.arg(i, 3, 10, QLatin1Char('0')));
    touch(u".hidden.wav"_s);
    touch(u"A-LOUD.WAV"_s);
    touch(u"notes.txt"_s);

    const QStringList list = listWavFiles(dir.path() + u'/');
    // With A-LOUD.WAV at index 0 and s000 at index 1, s098 in the last place means the cap is 100
    // names, so s099 to s119 are cut. The upper-case .WAV is kept, while the dot file and the .txt
    // are not.
    QCOMPARE(list.size(), kMaxWavFiles);
    QCOMPARE(list.first(), u"A-LOUD.WAV"_s);
    QCOMPARE(list[1], u"s000.wav"_s);
    QCOMPARE(list.last(), u"s098.wav"_s);
    QVERIFY(!list.contains(u".hidden.wav"_s));

    // Lookups ignore case and return the list index, or -1 for a name not in the list, such as
    // s119, which fell past the cap.
    QCOMPARE(findWavFile(list, u"a-loud.wav"_s), 0);
    QCOMPARE(findWavFile(list, u"S001.WAV"_s), 2);
    QCOMPARE(findWavFile(list, u"s119.wav"_s), -1);
    QVERIFY(listWavFiles(u"/no/such/folder/"_s).isEmpty());
}

void TestSound::soundFileFoundWhateverItsCase()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(u"On_Saber.WAV"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString folder = dir.path() + u'/';

    FakeSoundDevice device;
    SoundSlots slots(device);
    SoundBank bank(slots);
    bank.files()[2] = u"on_saber.wav"_s;
    bank.loadSoundBank(folder);
    // The setting is lower case and the file on disk is not, and the device receives the on-disk
    // spelling.
    QVERIFY(device.loadedFiles.contains(folder + u"On_Saber.WAV"_s));

    bank.loadTypeFile(5, folder, u"ON_SABER.wav"_s);
    QCOMPARE(device.loadedFiles.last(), folder + u"On_Saber.WAV"_s);
    QCOMPARE(bank.files()[5], u"ON_SABER.wav"_s); // the setting keeps what the user chose
}

QTEST_GUILESS_MAIN(TestSound)
#include "tst_sound.moc"
