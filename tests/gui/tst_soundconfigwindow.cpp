/*
 * Qt Test checks for SoundConfigWindow over a SoundEngine that owns a FakeSoundDevice and a
 * FakeControllerSource with two devices. init points the data folders at a temporary directory and
 * creates the sound folder. It then runs the window's load steps in order: formLoad, the four wav
 * names, selectTypeFiles, then the volume text "7". The bank is loaded from the sound folder last.
 * Tests cover opening controllers, matching configured files in the combos, playing, picking a
 * file, saving sounds.kub, hiding on done or close, and moving the pointer when the window is
 * activated.
 */
#include "core/app/appcontext.h"
#include "core/app/settingsfiles.h"
#include "core/sound/controllerlist.h"
#include "core/sound/controllerpump.h"
#include "core/sound/soundengine.h"
#include "gui/sound/soundconfigwindow.h"
#include "support/fakecontrollersource.h"
#include "support/fakesounddevice.h"

#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSoundConfigWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void loadOpensAttachedControllers();
    void listsSelectConfiguredFilesIgnoringCase();
    void playRestartsTheTypesSlotAndFocusesDone();
    void pickingAFileLoadsItAtTheBoxVolume_data();
    void pickingAFileLoadsItAtTheBoxVolume();
    void saveWritesFourteenLinesThatReadBack();
    void saveFailureIsReported();
    void doneAndFrameCloseOnlyHide();
    void activationMovesPointerToDone();

private:
    QTemporaryDir m_dir;
    AppContext m_context;
    // Non-owning pointers to the fakes after they are moved into the engine; they stay valid until
    // m_sound is reset.
    FakeSoundDevice *m_device = nullptr;
    FakeControllerSource *m_controllers = nullptr;
    std::unique_ptr<SoundEngine> m_sound;
    std::unique_ptr<SoundConfigWindow> m_window;
};

void TestSoundConfigWindow::init()
{
    QVERIFY(m_dir.isValid());
    m_context.folders = DataFolders::fromDocuments(m_dir.path());
    QVERIFY(QDir().mkpath(m_context.folders.soundFolder));
    auto device = std::make_unique<FakeSoundDevice>();
    m_device = device.get();
    auto controllers = std::make_unique<FakeControllerSource>();
    controllers->addDevice(u"pad-1"_s, u"Pad"_s);
    controllers->addDevice(u"kub-1"_s, u"Kub"_s);
    m_controllers = controllers.get();
    m_sound = std::make_unique<SoundEngine>(std::move(device), std::move(controllers));
    m_window = std::make_unique<SoundConfigWindow>(m_context, *m_sound);
    m_window->formLoad();
    // "Buzz1.WAV" differs in case from the configured name and is still expected to be selected.
    m_window->fillWavLists({u"Buzz1.WAV"_s, u"cash1.wav"_s, u"ding.wav"_s, u"gong.wav"_s});
    m_window->selectTypeFiles();
    m_window->setVolumeText(u"7"_s);
    m_sound->bank().loadSoundBank(m_context.folders.soundFolder);
}

void TestSoundConfigWindow::cleanup()
{
    // The window goes before the engine it refers to; the sound folder is removed so the next test
    // starts empty.
    m_window.reset();
    m_sound.reset();
    QDir(m_context.folders.soundFolder).removeRecursively();
}

void TestSoundConfigWindow::loadOpensAttachedControllers()
{
    ControllerList *list = m_sound->controllerList();
    QVERIFY(list);
    // Of the two fake devices, only "Pad" is opened and listed; items are read from index 1.
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(1)->name(), u"Pad"_s);
    QCOMPARE(list->eventWindow(), m_window.get());
    QCOMPARE(m_controllers->device(u"pad-1"_s).openCount, 1);
    QCOMPARE(m_controllers->device(u"kub-1"_s).openCount, 0);
    QVERIFY(m_sound->controllerPump()->isPolling());
    // The controllers report to the window: they close with it.
    m_window.reset();
    QCOMPARE(m_controllers->device(u"pad-1"_s).openCount, 0);
    QVERIFY(!m_sound->controllerPump()->isActive());
}

void TestSoundConfigWindow::listsSelectConfiguredFilesIgnoringCase()
{
    QCOMPARE(m_window->soundCombo(1)->currentText(), u"Buzz1.WAV"_s); // "buzz1.wav"
    QCOMPARE(m_window->soundCombo(2)->currentText(), u"Buzz1.WAV"_s);
    QCOMPARE(m_window->soundCombo(5)->currentText(), u"cash1.wav"_s);
    QCOMPARE(m_window->soundCombo(12)->currentText(), u"ding.wav"_s);
    QCOMPARE(m_window->soundCombo(0)->currentIndex(), -1); // on_saber.wav is not listed
    QCOMPARE(m_window->soundCombo(0)->count(), 4);
    // Volume levels 0 through 10, 11 entries.
    QCOMPARE(m_window->cboDefaultVolume()->count(), 11);
    QCOMPARE(m_window->cboDefaultVolume()->itemText(10), u"10"_s);
    QCOMPARE(m_window->volumeText(), u"7"_s);
}

void TestSoundConfigWindow::playRestartsTheTypesSlotAndFocusesDone()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_device->calls.clear();
    QTest::mouseClick(m_window->playButton(5), Qt::LeftButton);
    // Clicking twice plays type 5 twice, so each click starts the sound again; afterwards focus is
    // on Done.
    QTest::mouseClick(m_window->playButton(5), Qt::LeftButton);
    QCOMPARE(m_device->calls, (QStringList{u"play 5"_s, u"play 5"_s}));
    QCOMPARE(m_window->focusWidget(), m_window->cmdSoundDone());
}

void TestSoundConfigWindow::pickingAFileLoadsItAtTheBoxVolume_data()
{
    QTest::addColumn<QString>("volumeText");
    QTest::addColumn<int>("attenuation");
    // Rows pair the volume box text with the attenuation expected on load. The two numeric rows
    // drop by 500 per level below 10; text that is not a number gives the default.
    QTest::newRow("level 5") << u"5"_s << -2500;
    QTest::newRow("level 10") << u"10"_s << 0;
    QTest::newRow("not a number: default level") << u"loud"_s << -1500;
}

void TestSoundConfigWindow::pickingAFileLoadsItAtTheBoxVolume()
{
    QFETCH(QString, volumeText);
    QFETCH(int, attenuation);

    m_window->setVolumeText(volumeText);
    QComboBox *combo = m_window->soundCombo(3);
    combo->setCurrentIndex(3);
    // The selection is made in code, so the test calls the click handler itself.
    m_window->soundComboClick(3);

    SoundBank &bank = m_sound->bank();
    QCOMPARE(bank.files()[3], u"gong.wav"_s);
    // The picked type's slot is expected at index kSoundTypeCount, and its volume is read under
    // that same key.
    QCOMPARE(bank.typeSlot(3), kSoundTypeCount);
    QCOMPARE(m_device->loadedFiles.last(), m_context.folders.soundFolder + u"gong.wav"_s);
    QCOMPARE(m_device->volumes[kSoundTypeCount], attenuation);
    // Only the picked type changed its volume.
    QCOMPARE(m_device->volumes.size(), std::size_t(1));
}

void TestSoundConfigWindow::saveWritesFourteenLinesThatReadBack()
{
    m_window->soundCombo(12)->setCurrentIndex(3);
    m_window->soundComboClick(12);
    m_window->setVolumeText(u"4"_s);
    // soundSaveClick returns true on success.
    QVERIFY(m_window->soundSaveClick());

    const std::optional<QByteArray> bytes = readWholeFile(m_context.folders.soundFolder + u"sounds.kub"_s);
    QVERIFY(bytes);
    // The file has 14 CRLF-ended lines; it ends with type 12's quoted file name and then the
    // quoted volume.
    QCOMPARE(bytes->count("\r\n"), 14);
    QVERIFY(bytes->endsWith("\"gong.wav\"\r\n\"4\"\r\n"));
    const SoundSettings read = readSoundSettings(*bytes);
    QCOMPARE(read.files, m_sound->bank().files());
    QCOMPARE(read.volume, 4);
    // Listing hidden files too shows the save leaves sounds.kub and nothing else in the folder.
    QCOMPARE(QDir(m_context.folders.soundFolder).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"sounds.kub"_s});
}

void TestSoundConfigWindow::saveFailureIsReported()
{
    // Without the sound folder the save cannot succeed; the call returns false and fills the error
    // text through the pointer.
    QDir(m_context.folders.soundFolder).removeRecursively();
    QString error;
    QVERIFY(!m_window->soundSaveClick(&error));
    QVERIFY(!error.isEmpty());
}

void TestSoundConfigWindow::doneAndFrameCloseOnlyHide()
{
    m_window->show();
    QTest::mouseClick(m_window->cmdSoundDone(), Qt::LeftButton);
    QVERIFY(!m_window->isVisible());
    m_window->show();
    QVERIFY(!m_window->close());
    QVERIFY(!m_window->isVisible());
    // Still loaded and playing.
    m_device->calls.clear();
    // A hidden window still plays sounds.
    m_window->playClick(0);
    QCOMPARE(m_device->calls, QStringList{u"play 0"_s});
}

void TestSoundConfigWindow::activationMovesPointerToDone()
{
    // Another window has the focus; then the user comes back to this one.
    QWidget other;
    // Placed away from the window so the two windows can be activated one after the other.
    other.setGeometry(400, 400, 100, 100);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!m_window->isActiveWindow());
    // The pointer is parked at the origin first, so a move caused by activation can be seen.
    QCursor::setPos(0, 0);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QPushButton *done = m_window->cmdSoundDone();
    const QPoint topLeft = done->mapToGlobal(QPoint(0, 0));
    // Expected at the button's centre, using integer halves. For example, a 75×25 button at global
    // (100, 200) gives (137, 212).
    QCOMPARE(QCursor::pos(), QPoint(topLeft.x() + done->width() / 2, topLeft.y() + done->height() / 2));
    QCOMPARE(m_window->focusWidget(), done);
}

QTEST_MAIN(TestSoundConfigWindow)
#include "tst_soundconfigwindow.moc"
