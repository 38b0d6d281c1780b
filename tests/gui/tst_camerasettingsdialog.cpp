// The camera settings dialog over a scripted camera: a row per setting, each
// change sent at once, a refused one showing the camera's value again, and a
// plain message where there is nothing to set.
#include "gui/pictures/camerasettingsdialog.h"
#include "support/fakecamerasource.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using Request = FakeCameraSource::ControlRequest;

class TestCameraSettingsDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void rowsShowTheCameraValues();
    void changesReachTheCamera();
    void refusedChangeShowsTheCameraValue();
    void nothingToSet_data();
    void nothingToSet();
    void closeEndsExec();

private:
    std::unique_ptr<FakeCameraSource> m_camera;
    FakeCameraSource::Device *m_desk = nullptr;
};

void TestCameraSettingsDialog::init()
{
    m_camera = std::make_unique<FakeCameraSource>();
    m_desk = &m_camera->addDevice(u"Desk camera"_s);
    m_desk->controls = {{u"focusMode"_s, u"Focus"_s, {u"Automatic"_s, u"Near"_s, u"Far"_s}, 0, 2, 1},
                        {u"zoom"_s, u"Zoom (x100)"_s, {}, 100, 400, 150}};
    m_camera->addDevice(u"Capture card"_s);
    QVERIFY(m_camera->start(0));
}

void TestCameraSettingsDialog::rowsShowTheCameraValues()
{
    CameraSettingsDialog dialog(*m_camera);
    QCOMPARE(dialog.windowTitle(), u"Camera settings"_s);
    QVERIFY(!dialog.findChild<QLabel *>(u"noSettingsLabel"_s));

    auto *focusLabel = dialog.findChild<QLabel *>(u"focusModeLabel"_s);
    auto *focus = dialog.findChild<QComboBox *>(u"focusModeCombo"_s);
    QVERIFY(focusLabel && focus);
    QCOMPARE(focusLabel->text(), u"Focus"_s);
    QCOMPARE(focus->count(), 3);
    QCOMPARE(focus->itemText(2), u"Far"_s);
    QCOMPARE(focus->currentIndex(), 1);

    auto *zoomLabel = dialog.findChild<QLabel *>(u"zoomLabel"_s);
    auto *slider = dialog.findChild<QSlider *>(u"zoomSlider"_s);
    auto *number = dialog.findChild<QSpinBox *>(u"zoomSpinBox"_s);
    QVERIFY(zoomLabel && slider && number);
    QCOMPARE(zoomLabel->text(), u"Zoom (x100)"_s);
    QCOMPARE(slider->minimum(), 100);
    QCOMPARE(slider->maximum(), 400);
    QCOMPARE(slider->value(), 150);
    QCOMPARE(number->minimum(), 100);
    QCOMPARE(number->maximum(), 400);
    QCOMPARE(number->value(), 150);
    // A range is not offered as a choice, nor a choice as a range.
    QVERIFY(!dialog.findChild<QComboBox *>(u"zoomCombo"_s));
    QVERIFY(!dialog.findChild<QSlider *>(u"focusModeSlider"_s));

    // Filling the rows asks nothing of the camera.
    QVERIFY(m_camera->controlRequests().isEmpty());
}

void TestCameraSettingsDialog::changesReachTheCamera()
{
    CameraSettingsDialog dialog(*m_camera);
    dialog.show();
    auto *focus = dialog.findChild<QComboBox *>(u"focusModeCombo"_s);
    auto *slider = dialog.findChild<QSlider *>(u"zoomSlider"_s);
    auto *number = dialog.findChild<QSpinBox *>(u"zoomSpinBox"_s);
    QVERIFY(focus && slider && number);

    focus->setCurrentIndex(2);
    QCOMPARE(m_desk->controls[0].value, 2);

    slider->setValue(300);
    QCOMPARE(m_desk->controls[1].value, 300);
    QCOMPARE(number->value(), 300);

    number->selectAll();
    QTest::keyClicks(number, u"250"_s);
    QTest::keyClick(number, Qt::Key_Return);
    QCOMPARE(m_desk->controls[1].value, 250);
    QCOMPARE(slider->value(), 250);

    // One request per change: the slider and its number box do not echo
    // each other's changes back to the camera.
    QCOMPARE(m_camera->controlRequests(),
             (QList<Request>{{u"focusMode"_s, 2}, {u"zoom"_s, 300}, {u"zoom"_s, 250}}));
}

void TestCameraSettingsDialog::refusedChangeShowsTheCameraValue()
{
    CameraSettingsDialog dialog(*m_camera);
    auto *focus = dialog.findChild<QComboBox *>(u"focusModeCombo"_s);
    auto *slider = dialog.findChild<QSlider *>(u"zoomSlider"_s);
    auto *number = dialog.findChild<QSpinBox *>(u"zoomSpinBox"_s);
    QVERIFY(focus && slider && number);

    // The camera moved on its own since the dialog opened, then refuses:
    // the rows show where it is now, not where they were.
    m_desk->refusedControls = {u"focusMode"_s, u"zoom"_s};
    m_desk->controls[0].value = 0;
    m_desk->controls[1].value = 200;
    focus->setCurrentIndex(2);
    QCOMPARE(focus->currentIndex(), 0);
    slider->setValue(350);
    QCOMPARE(slider->value(), 200);
    QCOMPARE(number->value(), 200);
    QCOMPARE(m_camera->controlRequests(), (QList<Request>{{u"focusMode"_s, 2}, {u"zoom"_s, 350}}));
    QVERIFY(focus->isEnabled() && slider->isEnabled());

    // Once the camera stops, nothing it reported can be changed any more.
    m_camera->stop();
    number->setValue(300);
    QVERIFY(!focus->isEnabled());
    QVERIFY(!slider->isEnabled());
    QVERIFY(!number->isEnabled());
}

void TestCameraSettingsDialog::nothingToSet_data()
{
    QTest::addColumn<int>("device");
    QTest::newRow("device without settings") << 1;
    QTest::newRow("no device running") << -1;
}

void TestCameraSettingsDialog::nothingToSet()
{
    QFETCH(int, device);
    if (device < 0)
        m_camera->stop();
    else
        QVERIFY(m_camera->start(device));

    CameraSettingsDialog dialog(*m_camera);
    auto *message = dialog.findChild<QLabel *>(u"noSettingsLabel"_s);
    QVERIFY(message);
    QCOMPARE(message->text(), u"This camera offers no settings that can be changed here."_s);
    QCOMPARE(message->textFormat(), Qt::PlainText);
    QVERIFY(dialog.findChildren<QComboBox *>().isEmpty());
    QVERIFY(dialog.findChildren<QSlider *>().isEmpty());
    QVERIFY(dialog.findChild<QPushButton *>(u"closeButton"_s));
}

void TestCameraSettingsDialog::closeEndsExec()
{
    CameraSettingsDialog dialog(*m_camera);
    auto *close = dialog.findChild<QPushButton *>(u"closeButton"_s);
    QVERIFY(close);
    QCOMPARE(close->text(), u"Close"_s);
    QTimer::singleShot(0, close, [close] { QTest::mouseClick(close, Qt::LeftButton); });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestCameraSettingsDialog)
#include "tst_camerasettingsdialog.moc"
