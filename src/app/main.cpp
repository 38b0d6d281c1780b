#include "core/app/cp1252.h"
#include "core/app/jobthread.h"
#include "core/app/programsettings.h"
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

    // Set before anything reads a setting; a file left by a build that set
    // no names moves to where these names put it.
    prepareProgramSettings();
    cp1252::prepareSpelling();

    PlatformServices services = realPlatformServices();

    bool mainLoopRunning = false;
    int exitCode = 0;
    {
        Application app(std::move(services), [&mainLoopRunning](int code) {
            // From the main loop the program unwinds normally. Called from a
            // nested wait (a message box during start-up, say), nothing after
            // the shutdown may run, so the process ends here.
            if (mainLoopRunning && QThread::currentThread()->loopLevel() <= 1) {
                QCoreApplication::exit(code);
                return;
            }
            std::fflush(nullptr);
            std::_Exit(code);
        });
        QObject::connect(&signalWatcher, &UnixSignalWatcher::signalReceived, &app,
                         &Application::quitApplication);

        if (app.main()) {
            signalWatcher.setDeliveryEnabled(true);
            QTimer::singleShot(0, &app, [&mainLoopRunning] { mainLoopRunning = true; });
            exitCode = QApplication::exec();
        } else {
            exitCode = 1;
        }
    }
    // Everything is saved by now. A share or FTP call that has not given up
    // yet would run on inside libraries that the exit-time clean-up tears
    // down, so the process ends without that clean-up.
    if (JobThread::threadsLeftRunning() > 0) {
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    return exitCode;
}
