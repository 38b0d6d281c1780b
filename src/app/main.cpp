#include "gui/app/application.h"
#include "platform/realservices.h"
#include "platform/unixsignalwatcher.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QApplication qtApp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    // Installed before anything else, so a request to end that comes during
    // start-up is not fatal; it runs the shutdown once start-up is complete.
    UnixSignalWatcher signalWatcher({SIGTERM, SIGINT});

    PlatformServices services = realPlatformServices();

    bool mainLoopRunning = false;
    Application app(std::move(services), [&mainLoopRunning](int exitCode) {
        // From the main loop the program unwinds normally. Called from a
        // nested wait (a message box during start-up, say), nothing after the
        // shutdown may run, so the process ends here.
        if (mainLoopRunning && QThread::currentThread()->loopLevel() <= 1) {
            QCoreApplication::exit(exitCode);
            return;
        }
        std::fflush(nullptr);
        std::_Exit(exitCode);
    });
    QObject::connect(&signalWatcher, &UnixSignalWatcher::signalReceived, &app, &Application::quitApplication);

    if (!app.main())
        return 1;
    signalWatcher.setDeliveryEnabled(true);

    QTimer::singleShot(0, &app, [&mainLoopRunning] { mainLoopRunning = true; });
    return QApplication::exec();
}
