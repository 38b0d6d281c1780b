/*
 * Runs the program's start-up and shutdown. initializeApplication builds everything in a fixed
 * order, each step using what the earlier ones made: data folders and a sweep of leftover
 * temporaries, mixer, sound output (without it the program ends with code 1), the hidden sound
 * configuration window, pictures, sounds, custom strip names, then the strip monitor wired to its
 * stream decoder, the double-strip receiver and repeater windows, and only then the frame and main
 * window, shares and graphics locations. quitApplication abandons an import or offers to save,
 * writes the default country file, shuts the monitor down, pumps events briefly, schedules the
 * windows for deletion and calls EndProgram with 0.
 */
#include "application.h"

#include "core/app/filelookup.h"
#include "core/app/leftoversweep.h"
#include "core/app/apptitle.h"
#include "core/app/settingsfiles.h"
#include "core/database/database.h"
#include "core/database/databasefiles.h"
#include "core/lists/competitoreditor.h"
#include "core/shares/memorysecretstore.h"
#include "core/pictures/ftpworker.h"
#include "core/pictures/graphicsplaces.h"
#include "core/shares/shareworker.h"
#include "core/sound/mixercontrols.h"
#include "core/sound/soundengine.h"
#include "core/strips/doublestripreceiver.h"
#include "core/strips/streamdecoder.h"
#include "core/strips/streamtarget.h"
#include "core/strips/stripmonitor.h"
#include "framewindow.h"
#include "gui/database/databasepanel.h"
#include "gui/database/importwizard.h"
#include "gui/sound/soundconfigwindow.h"
#include "gui/strips/repeaterwindows.h"
#include "gui/strips/stripgridview.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "screen.h"

#include <QDateTime>
#include <QEventLoop>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

Application::Application(PlatformServices services, EndProgram endProgram, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_endProgram(std::move(endProgram)),
      m_database(new Database(this))
{
    // Default save question: only the OK button counts as yes; Cancel or any other way of closing
    // the box gives false.
    m_askSaveBeforeQuit = [] {
        QMessageBox box(QMessageBox::NoIcon, u"Save before quitting?"_s,
                        u"You have unsaved new data. Save before exiting?"_s,
                        QMessageBox::Ok | QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok;
    };
    // Default question after a failed save: true only when Quit Without Saving was clicked, so any
    // other way of leaving the box keeps the program and its data.
    m_askQuitAfterFailedSave = [](const QString &error) {
        QMessageBox box(QMessageBox::Warning, QString::fromUtf16(kSaveFailedTitle),
                        quitAfterFailedSaveText(error));
        const QPushButton *quit =
            box.addButton(QString::fromUtf16(kQuitWithoutSavingCaption), QMessageBox::DestructiveRole);
        QPushButton *stay = box.addButton(QString::fromUtf16(kDontQuitCaption), QMessageBox::RejectRole);
        // Enter and Escape both keep the data.
        box.setDefaultButton(stay);
        box.setEscapeButton(stay);
        box.exec();
        return box.clickedButton() == quit;
    };
}

QString Application::quitAfterFailedSaveText(const QString &error)
{
    // With the error "disk full" this reads: the failure line, "disk full", a blank line, then the
    // question.
    return u"The database could not be saved:\n%1\n\nQuit anyway? The unsaved changes will be lost."_s.arg(
        error);
}

// The window pointers are QPointers: a window already destroyed after the deleteLater calls in
// unloadWindows reads as null here, so its delete does nothing.
Application::~Application()
{
    delete m_repeaterWindows; // before the sound configuration window and the monitor they use
    m_mixerControls.reset();
    delete m_messageBox;
    delete m_frame;       // owns the main window
    delete m_soundConfig; // before the sound engine, whose controllers report to it
    m_sound.reset();
}

bool Application::main()
{
    // Venue screens must stay lit all day.
    if (m_services.screenSaver) {
        // Only when the platform offers a screen saver service; the object is kept in
        // m_screenSaver for the whole run.
        m_screenSaver = m_services.screenSaver();
        m_screenSaver->inhibit(QString::fromUtf16(kProgramTitle), u"Monitoring the strips"_s);
    }

    // False only when no sound output could be opened; EndProgram(1) has already been called by
    // then.
    if (!initializeApplication())
        return false;

    MainWindow *mainWindow = loadMainWindow();
    m_frame->show();
    mainWindow->show();
    return true;
}

bool Application::initializeApplication()
{
    m_context.folders = DataFolders::fromDocuments(myDocumentsDirectory());
    // Saves cut short in an earlier run, before anything reads or writes here;
    // this run has written nothing yet, so files older than now are not its.
    sweepLeftoverTemporaries(m_context.folders, QDateTime::currentDateTimeUtc());
    openSystemMixer();

    if (!openSoundOutput())
        return false;
    // Reads the screen metrics into the context; the frame, main window and message box created
    // later all size themselves with them, so this must come before loadMainWindow.
    loadSoundConfigWindow();
    loadPictureResources();
    m_context.pictures->loadTouchLightPictures(m_context.folders.graphicsFolder);

    m_context.useNormalLightPictures = true;
    setUpSounds();
    // Read before the monitor is built, since the monitor is given these names.
    readCustomStripNames();

    m_stripMonitor = new StripMonitor(m_services.stripSockets(), m_context.customStripNames, this);
    m_stripMonitor->setSoundBank(&m_sound->bank());
    auto *streamDecoder =
        new StreamDecoder(std::make_unique<MonitorStreamTarget>(*m_stripMonitor), &m_sound->bank(), this);
    // Each block of bytes the monitor passes on for a slot goes straight to the decoder, whose
    // target wraps the same monitor.
    m_stripMonitor->setStreamHandler([streamDecoder](int slot, const QByteArray &bytes) {
        streamDecoder->processStripMessages(slot, bytes);
    });
    connect(m_stripMonitor, &StripMonitor::dataStreamRestarted, streamDecoder, &StreamDecoder::resetSlot);
    m_doubleStrip = new DoubleStripReceiver(*m_stripMonitor, this);
    m_repeaterWindows = new RepeaterWindows(
        *m_stripMonitor, m_context, m_sound->bank(), [this] { showSoundConfiguration(); }, this);

    // The first use of the main window loads the frame and the main window,
    // before the first status socket is bound.
    MainWindow *mainWindow = loadMainWindow();
    // Shares come before graphics locations: setUpGraphicsLocations uses the share worker and the
    // secret store made here.
    setUpShares(*mainWindow);
    m_stripMonitor->bindStartupSlots();
    mainWindow->stripGrid()->showSelectedPage();
    m_stripMonitor->fillStripSelectLists();
    mainWindow->competitorEditor()->setTournamentType(kTournamentTypeUnspecified);
    setUpGraphicsLocations(*mainWindow);
    mainWindow->setUpCameraCapture(m_services.camera);
    return true;
}

void Application::setUpShares(MainWindow &mainWindow)
{
    // Falls back to an in-memory store, so m_secrets is never null when the main window and
    // graphics locations take it by reference.
    m_secrets = m_services.secretStore ? m_services.secretStore() : std::make_unique<MemorySecretStore>();
    // Without share access there is no share worker: m_shareWorker stays null, strip transfers are
    // not set up, and GraphicsPlaces later gets a null worker.
    if (!m_services.shareAccess)
        return;
    m_shareWorker = new ShareWorker(m_services.shareAccess(), this);
    mainWindow.setUpStripTransfers(*m_shareWorker, *m_secrets);
}

void Application::setUpGraphicsLocations(MainWindow &mainWindow)
{
    if (m_services.ftpClient)
        m_ftpWorker = new FtpWorker(m_services.ftpClient(), this);
    m_graphicsPlaces = new GraphicsPlaces(m_shareWorker, m_ftpWorker, this);
    mainWindow.setUpGraphicsLocations(*m_graphicsPlaces, *m_secrets);
}

void Application::openSystemMixer()
{
    // Un-mute the speakers so the program is heard; a PC without a mixer is fine.
    if (!m_services.systemMixer)
        return;
    m_mixer = m_services.systemMixer();
    m_mixerControls = std::make_unique<MixerControls>(*m_mixer);
    m_mixerControls->mixerInit(0);
    m_mixerControls->setSpeakerMute(0);
}

bool Application::openSoundOutput()
{
    // The program cannot run without sound output.
    QString error;
    std::unique_ptr<SoundDevice> device;
    if (m_services.openSoundDevice)
        device = m_services.openSoundDevice(&error);
    if (!device) {
        // Ending without a word would leave the user no clue.
        std::fprintf(stderr, "%s: cannot start without sound output: %s\n",
                     QString::fromUtf16(kProgramTitle).toLocal8Bit().constData(),
                     error.toLocal8Bit().constData());
        std::fflush(stderr);
        // Marked as quitting so any later close request returns at once instead of running
        // shutdown.
        m_quitting = true;
        m_endProgram(1);
        return false;
    }
    m_sound = std::make_unique<SoundEngine>(
        std::move(device), m_services.gameControllers ? m_services.gameControllers() : nullptr);
    return true;
}

void Application::loadSoundConfigWindow()
{
    // Loaded hidden for the whole run; its layout is in twips, so the screen
    // metrics come first.
    m_context.metrics = readScreenMetrics();
    m_soundConfig = new SoundConfigWindow(m_context, *m_sound);
    m_soundConfig->formLoad();
}

void Application::loadPictureResources()
{
    if (!m_context.pictures)
        m_context.pictures.emplace();
}

void Application::setUpSounds()
{
    const QString &soundFolder = m_context.folders.soundFolder;
    SoundBank &bank = m_sound->bank();
    m_soundConfig->fillWavLists(listWavFiles(soundFolder));

    SoundSettings settings;
    if (const std::optional<QByteArray> bytes = readWholeFile(pathIgnoringCase(soundFolder, kSoundsFileName)))
        settings = readSoundSettings(*bytes);
    // The bank's file choices are replaced before loadSoundBank loads them and the volume is
    // applied.
    bank.files() = settings.files;

    m_soundConfig->selectTypeFiles();
    m_soundConfig->setVolumeText(QString::number(settings.volume));
    bank.loadSoundBank(soundFolder);
    bank.setAllVolumes(settings.volume);
    bank.playSound(static_cast<int>(SoundType::Intro));
}

void Application::readCustomStripNames()
{
    // Cleared first so a missing names file leaves no names rather than stale ones.
    m_context.customStripNames.clear();
    if (const std::optional<QByteArray> bytes =
            readWholeFile(pathIgnoringCase(m_context.folders.dataFolder, kStripNamesFileName)))
        m_context.customStripNames = readStripNames(*bytes);
}

MainWindow *Application::loadMainWindow()
{
    // The QPointer makes this create the frame and main window only on the first call, or again if
    // the window was destroyed.
    if (m_mainWindow)
        return m_mainWindow;

    m_frame = new FrameWindow(m_context.metrics);
    connect(m_frame, &FrameWindow::closeRequested, this, &Application::quitApplication);

    m_mainWindow = new MainWindow(m_context, *m_stripMonitor, m_doubleStrip, *m_database,
                                  [this] { return messageBox(); });
    m_mainWindow->formLoad();
    m_frame->adoptMainWindow(m_mainWindow, MainWindow::kWidthTwips, MainWindow::kHeightTwips);
    return m_mainWindow;
}

FrameWindow *Application::frameWindow() const
{
    return m_frame;
}

MainWindow *Application::mainWindow() const
{
    return m_mainWindow;
}

RepeaterWindows *Application::repeaterWindows() const
{
    return m_repeaterWindows;
}

void Application::showSoundConfiguration()
{
    m_soundConfig->show();
    m_soundConfig->raise();
    m_soundConfig->activateWindow();
}

SoundConfigWindow *Application::soundConfigWindow() const
{
    return m_soundConfig;
}

SoundBank &Application::soundBank()
{
    return m_sound->bank();
}

MessageBoxWindow *Application::messageBox()
{
    if (!m_messageBox)
        m_messageBox = new MessageBoxWindow(m_context.metrics);
    return m_messageBox;
}

void Application::quitApplication()
{
    // waitPumpingEvents runs a nested event loop, so a second close request can arrive during
    // shutdown; this guard makes it return at once.
    if (m_quitting)
        return;
    m_quitting = true;

    // An import still running is dropped as by its Abort, which reads the
    // files again; its half-imported lists are not offered for saving.
    const bool importing = m_mainWindow && m_mainWindow->databasePanel()->importWizard()->abandon();
    if (!importing && !offerToSaveDatabase()) {
        // The user keeps the program, and the unsaved data, for another try.
        m_quitting = false;
        return;
    }
    writeDefaultCountryFile();
    // The monitor is shut down before the wait, so the pumped events follow its shutdown.
    if (m_stripMonitor)
        m_stripMonitor->shutdown();
    // For kShutdownWaitMs, 250 ms, events keep being handled before the windows go.
    waitPumpingEvents(kShutdownWaitMs);
    unloadWindows();
    m_endProgram(0);
}

bool Application::offerToSaveDatabase()
{
    // Cancel goes on without saving.
    if (!m_database->isUnsaved() || !m_askSaveBeforeQuit())
        return true;
    // Saves through the database panel once a main window exists; otherwise the database files are
    // written straight into the data folder.
    const DatabaseSaveResult result = m_mainWindow
                                          ? m_mainWindow->databasePanel()->saveDatabaseFiles()
                                          : saveDatabaseFiles(*m_database, m_context.folders.dataFolder);
    if (result.saved)
        return true;
    qWarning("Saving the database failed: %s", qUtf8Printable(result.error));
    // The user agreed to save: the data goes only if the user says so.
    return m_askQuitAfterFailedSave(result.error);
}

void Application::writeDefaultCountryFile()
{
    // Written at every shutdown, also when nothing changed. A failure is
    // ignored: the program is ending and the old file stays whole.
    if (m_mainWindow)
        writeFileAtomically(pathIgnoringCase(m_context.folders.dataFolder, kDefaultsFileName),
                            m_mainWindow->defaultCountryFileBytes());
}

void Application::waitPumpingEvents(int milliseconds)
{
    // Blocks the caller for the given time while the event loop keeps running: the timer, tied to
    // the local loop, ends it.
    QEventLoop wait;
    QTimer::singleShot(milliseconds, &wait, &QEventLoop::quit);
    wait.exec();
}

void Application::unloadWindows()
{
    // Pictures are dropped at once; the windows only get deleteLater, so they go when control
    // returns to the event loop, not inside the call now running.
    m_context.pictures.reset();
    if (m_frame) {
        m_frame->hide();
        m_frame->deleteLater();
    }
    if (m_messageBox) {
        m_messageBox->hide();
        m_messageBox->deleteLater();
    }
    if (m_soundConfig) {
        m_soundConfig->hide();
        m_soundConfig->deleteLater();
    }
    if (m_repeaterWindows)
        m_repeaterWindows->deleteLater();
}
