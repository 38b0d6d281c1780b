// The Qt Multimedia camera source on a machine without a camera: no devices
// and nothing that crashes; no settings without a device; frames reaching
// its video sink come out as pictures; and the format codes agree with what
// QVideoFrame::toImage() really converts.
#include "core/pictures/cameraformatcodes.h"
#include "platform/qtcameracontrols.h"
#include "platform/qtcameraformats.h"
#include "platform/qtcamerasource.h"

#include <QBuffer>
#include <QCamera>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QSet>
#include <QSignalSpy>

#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtEndian>
#include <thread>

#include <algorithm>
#include <cstring>
#include <thread>

using namespace Qt::StringLiterals;

class TestQtCameraSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noCameraHere();
    void noSettingsWithoutADevice_data();
    void noSettingsWithoutADevice();
    void sinkFramesArriveAsPictures();
    void framesWaitingForTheWindowAreNotQueued();
    void formatCodes_data();
    void formatCodes();
    void formatCodesAreDistinct();
};

void TestQtCameraSource::noCameraHere()
{
    if (!QMediaDevices::videoInputs().isEmpty())
        QSKIP("this machine has a camera");

    QtCameraSource camera;
    QSignalSpy frames(&camera, &CameraSource::frameArrived);
    QVERIFY(camera.deviceNames().isEmpty());
    QVERIFY(camera.formats(0).isEmpty());
    QVERIFY(camera.formats(-1).isEmpty());
    QVERIFY(!camera.start(0));
    QCOMPARE(camera.runningDevice(), -1);
    QVERIFY(!camera.setFormat(640, 480, CameraFormatCode::Yuyv));
    camera.stop();
    QCoreApplication::processEvents();
    QCOMPARE(frames.size(), 0);
    QVERIFY(camera.currentFrame().isNull());
}

void TestQtCameraSource::noSettingsWithoutADevice_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("value");
    // Values a device could take: the automatic modes (index 0), which a
    // camera reports as supported even with no device, no compensation,
    // daylight, and no zoom.
    QTest::newRow("focus") << u"focusMode"_s << 0;
    QTest::newRow("exposure") << u"exposureMode"_s << 0;
    QTest::newRow("exposure compensation") << u"exposureCompensation"_s << 0;
    QTest::newRow("white balance") << u"whiteBalanceMode"_s << 0;
    QTest::newRow("colour temperature") << u"colorTemperature"_s << 5600;
    QTest::newRow("zoom") << u"zoom"_s << 100;
    QTest::newRow("unknown") << u"brightness"_s << 0;
}

// Nothing runs in the source; the QCamera has no device behind it, so it
// supports nothing a user could change.
void TestQtCameraSource::noSettingsWithoutADevice()
{
    QFETCH(QString, id);
    QFETCH(int, value);

    QtCameraSource source;
    QVERIFY(source.controls().isEmpty());
    QVERIFY(!source.setControl(id, value));

    QCamera camera{QCameraDevice()};
    QVERIFY(camera.cameraDevice().isNull());
    QVERIFY(qtCameraControls(camera).isEmpty());
    QVERIFY(!setQtCameraControl(camera, id, value));
}

void TestQtCameraSource::sinkFramesArriveAsPictures()
{
    QtCameraSource camera;
    QSignalSpy frames(&camera, &CameraSource::frameArrived);

    QVideoFrame frame(QVideoFrameFormat(QSize(8, 4), QVideoFrameFormat::Format_XRGB8888));
    QVERIFY(frame.map(QVideoFrame::WriteOnly));
    for (int y = 0; y < 4; ++y) {
        auto *line = reinterpret_cast<quint32 *>(frame.bits(0) + y * frame.bytesPerLine(0));
        for (int x = 0; x < 8; ++x)
            line[x] =
                qToBigEndian(quint32(0xff000000u | (x * 30) << 16 | (y * 60) << 8 | 7)); // X R G B in memory
    }
    frame.unmap();
    camera.videoSink()->setVideoFrame(frame);

    QTRY_COMPARE(frames.size(), 1);
    const QImage picture = camera.currentFrame();
    QCOMPARE(picture.size(), QSize(8, 4));
    QCOMPARE(QColor(picture.pixel(0, 0)), QColor(0, 0, 7));
    QCOMPARE(QColor(picture.pixel(7, 3)), QColor(210, 180, 7));

    // A frame with no picture in it is passed over, and the last one stays.
    camera.videoSink()->setVideoFrame(QVideoFrame());
    QTest::qWait(20);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(camera.currentFrame(), picture);
}

void TestQtCameraSource::framesWaitingForTheWindowAreNotQueued()
{
    QtCameraSource camera;
    QSignalSpy frames(&camera, &CameraSource::frameArrived);
    // A camera thread hands over 50 frames while the window's thread is busy.
    std::thread cameraThread([&camera] {
        for (int n = 1; n <= 50; ++n) {
            QVideoFrame frame(QVideoFrameFormat(QSize(4, 2), QVideoFrameFormat::Format_XRGB8888));
            frame.map(QVideoFrame::WriteOnly);
            for (int y = 0; y < 2; ++y)
                std::fill_n(reinterpret_cast<quint32 *>(frame.bits(0) + y * frame.bytesPerLine(0)), 4,
                            qToBigEndian(quint32(0xff000000u | n)));
            frame.unmap();
            camera.videoSink()->setVideoFrame(frame);
        }
    });
    cameraThread.join();
    QTRY_COMPARE(frames.size(), 1);
    QTest::qWait(20);
    // Only the newest came through.
    QCOMPARE(frames.size(), 1);
    QCOMPARE(QColor(camera.currentFrame().pixel(0, 0)), QColor(0, 0, 50));
}

void TestQtCameraSource::formatCodes_data()
{
    QTest::addColumn<QVideoFrameFormat::PixelFormat>("format");
    for (int f = QVideoFrameFormat::Format_Invalid; f <= QVideoFrameFormat::Format_YUV420P10; ++f) {
        const auto format = QVideoFrameFormat::PixelFormat(f);
        QTest::newRow(qPrintable(QVideoFrameFormat::pixelFormatToString(format))) << format;
    }
}

// Code 7 exactly for the formats whose frames do not convert: a made-up frame
// of each format goes through toImage().
void TestQtCameraSource::formatCodes()
{
    QFETCH(QVideoFrameFormat::PixelFormat, format);
    if (format == QVideoFrameFormat::Format_YUV422P) {
        // Converting it corrupts the heap in Qt 6.4, so it must never be offered.
        QCOMPARE(cameraFormatCode(format), CameraFormatCode::NotAPicture);
        return;
    }

    // The content of a raw frame does not matter to whether it converts; a
    // compressed one must hold a real JPEG.
    QVideoFrame frame(QVideoFrameFormat(QSize(64, 32), format));
    if (format == QVideoFrameFormat::Format_Jpeg) {
        QImage source(64, 32, QImage::Format_RGB32);
        source.fill(Qt::darkCyan);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && source.save(&buffer, "JPG"));
        QVERIFY(frame.map(QVideoFrame::WriteOnly));
        QVERIFY(jpeg.size() <= frame.mappedBytes(0));
        std::memcpy(frame.bits(0), jpeg.constData(), jpeg.size());
        frame.unmap();
    }
    const bool converts = !frame.toImage().isNull();
    QCOMPARE(cameraFormatCode(format) != CameraFormatCode::NotAPicture, converts);
}

void TestQtCameraSource::formatCodesAreDistinct()
{
    QSet<int> codes;
    int pictureFormats = 0;
    for (int f = QVideoFrameFormat::Format_Invalid; f <= QVideoFrameFormat::Format_YUV420P10; ++f) {
        const int code = cameraFormatCode(QVideoFrameFormat::PixelFormat(f));
        QVERIFY(code > 0);
        if (code != CameraFormatCode::NotAPicture) {
            ++pictureFormats;
            codes.insert(code);
        }
    }
    QCOMPARE(codes.size(), pictureFormats);
}

QTEST_MAIN(TestQtCameraSource)
#include "tst_qtcamerasource.moc"
