#pragma once

#include "core/app/appcontext.h"
#include "core/app/platformservices.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class Database;
class FrameWindow;
class MainWindow;
class ShareWorker;
class FtpWorker;
class GraphicsPlaces;
class MessageBoxWindow;
class MixerControls;
class SoundBank;
class SoundConfigWindow;
class SoundEngine;
class DoubleStripReceiver;
class StripMonitor;
class RepeaterWindows;

// The program's life cycle: start-up in its fixed order, then shutdown when
// the main or frame window is closed or the process is asked to end.
class Application final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Application)

public:
    // How the program ends, with its exit code; tests pass their own.
    using EndProgram = std::function<void(int exitCode)>;
    // A question with OK and Cancel; true for OK. Tests answer it themselves.
    using Question = std::function<bool()>;

    static constexpr int kShutdownWaitMs = 250;

    static constexpr auto kSaveFailedTitle = u"Database not saved";
    static constexpr auto kQuitWithoutSavingCaption = u"Quit Without Saving";
    static constexpr auto kDontQuitCaption = u"Don't Quit";
    // "The database could not be saved: ... Quit anyway?"
    static QString quitAfterFailedSaveText(const QString &error);

    Application(PlatformServices services, EndProgram endProgram, QObject *parent = nullptr);
    ~Application() override;

    // Start-up; afterwards everything is driven by events. False when the
    // program could not start and has been ended.
    bool main();
    // Shutdown; ends the program through EndProgram. Only the first call acts.
    void quitApplication();

    AppContext &context() { return m_context; }
    Database &database() { return *m_database; }
    // Asked at shutdown while the database has unsaved changes: OK saves.
    void setAskSaveBeforeQuit(Question ask) { m_askSaveBeforeQuit = std::move(ask); }
    // Asked at shutdown when that save failed, with the reason: true ends
    // the program without saving, false keeps it running.
    using FailedSaveQuestion = std::function<bool(const QString &error)>;
    void setAskQuitAfterFailedSave(FailedSaveQuestion ask) { m_askQuitAfterFailedSave = std::move(ask); }
    FrameWindow *frameWindow() const;
    MainWindow *mainWindow() const;
    MessageBoxWindow *messageBox();
    SoundConfigWindow *soundConfigWindow() const;
    SoundBank &soundBank();
    StripMonitor *stripMonitor() const { return m_stripMonitor; }
    GraphicsPlaces *graphicsPlaces() const { return m_graphicsPlaces; }
    DoubleStripReceiver *doubleStripReceiver() const { return m_doubleStrip; }
    RepeaterWindows *repeaterWindows() const;
    bool isQuitting() const { return m_quitting; }

private:
    bool initializeApplication();
    void openSystemMixer();
    void setUpShares(MainWindow &mainWindow);
    void setUpGraphicsLocations(MainWindow &mainWindow);
    bool openSoundOutput();
    void loadSoundConfigWindow();
    void loadPictureResources();
    void setUpSounds();
    void readCustomStripNames();
    MainWindow *loadMainWindow();
    // False when the user chose to keep the program running.
    bool offerToSaveDatabase();
    void writeDefaultCountryFile();
    void waitPumpingEvents(int milliseconds);
    void showSoundConfiguration();
    void unloadWindows();

    PlatformServices m_services;
    EndProgram m_endProgram;
    AppContext m_context;
    Database *m_database = nullptr;
    Question m_askSaveBeforeQuit;
    FailedSaveQuestion m_askQuitAfterFailedSave;
    std::unique_ptr<ScreenSaver> m_screenSaver;
    std::unique_ptr<Mixer> m_mixer;
    std::unique_ptr<MixerControls> m_mixerControls;
    std::unique_ptr<SoundEngine> m_sound;
    std::unique_ptr<SecretStore> m_secrets;
    ShareWorker *m_shareWorker = nullptr;
    FtpWorker *m_ftpWorker = nullptr;
    GraphicsPlaces *m_graphicsPlaces = nullptr;
    QPointer<FrameWindow> m_frame;
    QPointer<MainWindow> m_mainWindow;
    QPointer<MessageBoxWindow> m_messageBox;
    QPointer<SoundConfigWindow> m_soundConfig;
    StripMonitor *m_stripMonitor = nullptr;
    DoubleStripReceiver *m_doubleStrip = nullptr;
    QPointer<RepeaterWindows> m_repeaterWindows;
    bool m_quitting = false;
};
