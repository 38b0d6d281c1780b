#include "application.h"

#include "core/app/apptitle.h"
#include "core/app/settingsfiles.h"
#include "framewindow.h"
#include "mainwindow.h"
#include "messagebox.h"
#include "platform/screensaverinhibitor.h"
#include "screen.h"

#include <QEventLoop>
#include <QMdiSubWindow>
#include <QTimer>

using namespace Qt::StringLiterals;

Application::Application(EndProgram endProgram, QObject *parent)
    : QObject(parent), m_endProgram(std::move(endProgram))
{
}

Application::~Application()
{
    delete m_messageBox;
    delete m_frame; // owns the main window
}

void Application::main()
{
    // Venue screens must stay lit all day.
    m_screenSaver = new ScreenSaverInhibitor(this);
    m_screenSaver->inhibit(QString::fromUtf16(kProgramTitle), u"Monitoring the strips"_s);

    initializeApplication();

    MainWindow *mainWindow = loadMainWindow();
    m_frame->show();
    mainWindow->show();
}

void Application::initializeApplication()
{
    m_context.folders = DataFolders::fromDocuments(myDocumentsDirectory());

    loadPictureResources();
    m_context.pictures->loadTouchLightPictures(m_context.folders.graphicsFolder);

    m_context.useNormalLightPictures = true;
    loadSoundSettings();
    readCustomStripNames();

    // The first use of the main window loads the frame and the main window.
    loadMainWindow();
}

void Application::loadPictureResources()
{
    if (m_context.pictures)
        return;
    m_context.metrics = readScreenMetrics();
    m_context.pictures.emplace();
}

void Application::loadSoundSettings()
{
    m_context.soundSettings = SoundSettings{};
    if (const std::optional<QByteArray> bytes =
            readWholeFile(m_context.folders.soundFolder + kSoundsFileName))
        m_context.soundSettings = readSoundSettings(*bytes);
}

void Application::readCustomStripNames()
{
    m_context.customStripNames.clear();
    if (const std::optional<QByteArray> bytes =
            readWholeFile(m_context.folders.dataFolder + kStripNamesFileName))
        m_context.customStripNames = readStripNames(*bytes);
}

MainWindow *Application::loadMainWindow()
{
    if (m_mainWindow)
        return m_mainWindow;

    m_frame = new FrameWindow(m_context.metrics);
    connect(m_frame, &FrameWindow::closeRequested, this, &Application::quitApplication);

    m_mainWindow = new MainWindow(m_context);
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

MessageBoxWindow *Application::messageBox()
{
    if (!m_messageBox)
        m_messageBox = new MessageBoxWindow(m_context.metrics);
    return m_messageBox;
}

void Application::quitApplication()
{
    if (m_quitting)
        return;
    m_quitting = true;

    writeDefaultCountryFile();
    waitPumpingEvents(kShutdownWaitMs);
    unloadWindows();
    m_endProgram();
}

void Application::writeDefaultCountryFile()
{
    // Written at every shutdown, also when nothing changed. A failure is
    // ignored: the program is ending and the old file stays whole.
    if (m_mainWindow)
        writeFileAtomically(m_context.folders.dataFolder + kDefaultsFileName,
                            m_mainWindow->defaultCountryFileBytes());
}

void Application::waitPumpingEvents(int milliseconds)
{
    QEventLoop wait;
    QTimer::singleShot(milliseconds, &wait, &QEventLoop::quit);
    wait.exec();
}

void Application::unloadWindows()
{
    m_context.pictures.reset();
    if (m_frame) {
        m_frame->hide();
        m_frame->deleteLater();
    }
    if (m_messageBox) {
        m_messageBox->hide();
        m_messageBox->deleteLater();
    }
}
