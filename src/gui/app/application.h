#pragma once

#include "core/app/appcontext.h"

#include <QObject>
#include <QPointer>

#include <functional>

class FrameWindow;
class MainWindow;
class MessageBoxWindow;
class ScreenSaverInhibitor;

// The program's life cycle: start-up in its fixed order, then shutdown when
// the main or frame window is closed or the process is asked to end.
class Application final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Application)

public:
    // How the program ends once shutdown has run; tests pass their own.
    using EndProgram = std::function<void()>;

    static constexpr int kShutdownWaitMs = 250;

    explicit Application(EndProgram endProgram, QObject *parent = nullptr);
    ~Application() override;

    // Start-up; afterwards everything is driven by events.
    void main();
    // Shutdown; ends the program through EndProgram. Only the first call acts.
    void quitApplication();

    AppContext &context() { return m_context; }
    FrameWindow *frameWindow() const;
    MainWindow *mainWindow() const;
    MessageBoxWindow *messageBox();
    bool isQuitting() const { return m_quitting; }

private:
    void initializeApplication();
    void loadPictureResources();
    void loadSoundSettings();
    void readCustomStripNames();
    MainWindow *loadMainWindow();
    void writeDefaultCountryFile();
    void waitPumpingEvents(int milliseconds);
    void unloadWindows();

    EndProgram m_endProgram;
    AppContext m_context;
    ScreenSaverInhibitor *m_screenSaver = nullptr;
    QPointer<FrameWindow> m_frame;
    QPointer<MainWindow> m_mainWindow;
    QPointer<MessageBoxWindow> m_messageBox;
    bool m_quitting = false;
};
