#include "gui/app/application.h"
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

    // Installed before anything else, so an early request to end still runs
    // the shutdown once events are handled.
    UnixSignalWatcher signalWatcher({SIGTERM, SIGINT});

    bool mainLoopRunning = false;
    Application app([&mainLoopRunning] {
        // From the main loop the program unwinds normally. Called from a
        // nested wait (a message box during start-up, say), nothing after the
        // shutdown may run, so the process ends here.
        if (mainLoopRunning && QThread::currentThread()->loopLevel() <= 1) {
            QCoreApplication::exit(0);
            return;
        }
        std::fflush(nullptr);
        std::_Exit(0);
    });
    QObject::connect(&signalWatcher, &UnixSignalWatcher::signalReceived, &app, &Application::quitApplication);

    app.main();

    QTimer::singleShot(0, &app, [&mainLoopRunning] { mainLoopRunning = true; });
    return QApplication::exec();
}
