// fake-camera-monitor: the whole program with a scripted camera in place of
// the PC's, so the capture windows can be tried on a machine without one.
#include "core/app/jobthread.h"
#include "core/app/programsettings.h"
#include "gui/app/application.h"
#include "platform/realservices.h"
#include "support/fakecamerasource.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication qtApp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    // The program's own settings, not a file of this tool's.
    prepareProgramSettings();

    PlatformServices services = realPlatformServices();
    services.camera = [] {
        auto camera = std::make_unique<FakeCameraSource>();
        FakeCameraSource::Device &webcam =
            camera->addDevice(u"Scripted webcam"_s, {{640, 480, 30, CameraFormatCode::Yuyv},
                                                     {1280, 720, 10, CameraFormatCode::Yuyv},
                                                     {320, 240, 30, CameraFormatCode::NotAPicture},
                                                     {1920, 1080, 5, CameraFormatCode::Jpeg}});
        webcam.controls = {
            {u"focusMode"_s, u"Focus"_s, {u"Automatic"_s, u"Manual"_s}, 0, 1, 0},
            {u"exposureCompensation"_s, u"Exposure compensation (1/10 EV)"_s, {}, -20, 20, 0},
            {u"zoom"_s, u"Zoom (x100)"_s, {}, 100, 400, 100},
        };
        camera->addDevice(u"Scripted document camera"_s, {{1280, 1024, 15, CameraFormatCode::Nv12}});
        // Thirty frames a second while a device runs.
        auto *ticks = new QTimer(camera.get());
        int number = 0;
        QObject::connect(ticks, &QTimer::timeout, camera.get(), [source = camera.get(), number]() mutable {
            source->deliverPatternFrame(number++);
        });
        ticks->start(33);
        return camera;
    };

    int exitCode = 0;
    {
        Application app(std::move(services), [](int code) {
            std::fflush(nullptr);
            std::_Exit(code);
        });
        if (!app.main())
            return 1;
        exitCode = QApplication::exec();
    }
    if (JobThread::threadsLeftRunning() > 0) {
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    return exitCode;
}
