/*
 * Lays out the fixed-size "Capture Image" window and turns two window-system events into signals.
 * Every size and position is given in twips and converted through ScreenMetrics, so the window
 * follows the screen's resolution. CameraCapture reaches the widgets through the header's
 * accessors and does all the work.
 */
#include "capturecontrolwindow.h"

#include "core/app/screenmetrics.h"
#include "core/pictures/videosizes.h"
#include "fittedcombobox.h"
#include "gui/app/screen.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

CaptureControlWindow::CaptureControlWindow(const ScreenMetrics &metrics, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(u"frmVCXControl"_s);
    setWindowTitle(u"Capture Image"_s);
    setFont(arialFont(8.25));
    setFixedSize(metrics.toPixelsX(kWidthTwips), metrics.toPixelsY(kHeightTwips));

    // place names each widget, then puts it at the left, top, width and height given in twips;
    // metrics is captured by reference and used only while the constructor runs.
    const auto place = [&metrics](QWidget *widget, const QString &name, int left, int top, int width,
                                  int height) {
        widget->setObjectName(name);
        placeInTwips(widget, metrics, left, top, width, height);
    };
    place(new QLabel(u"Camera/Capture card:"_s, this), u"Label2"_s, 120, 120, 1935, 255);
    m_cams = new FittedComboBox(this);
    m_cams->setFont(arialFont(12));
    place(m_cams, u"cams"_s, 120, 420, 2055, 390);
    m_command6 = new QPushButton(u"..."_s, this);
    m_command6->setToolTip(u"Camera settings"_s);
    place(m_command6, u"Command6"_s, 2160, 420, 375, 420);
    place(new QLabel(u"Video size:"_s, this), u"Label3"_s, 2640, 120, 855, 255);
    m_vidsize = new FittedComboBox(this);
    m_vidsize->setFont(arialFont(12));
    m_vidsize->addItems(kInitialVideoSizeRows);
    // The video size list starts with rows but none chosen: index -1 leaves the box blank until
    // something picks one.
    m_vidsize->setCurrentIndex(-1);
    place(m_vidsize, u"vidsize"_s, 2640, 420, 2655, 390);

    m_cmdSnapPix = new QPushButton(u"Take a &picture"_s, this);
    place(m_cmdSnapPix, u"cmdSnapPix"_s, 240, 960, 1335, 675);
    m_cmdOkay = new QPushButton(u"Okay"_s, this);
    place(m_cmdOkay, u"cmdOkay"_s, 1920, 960, 1335, 675);
    m_cmdCancel = new QPushButton(u"Cancel"_s, this);
    place(m_cmdCancel, u"cmdCancel"_s, 3600, 960, 1335, 675);

    m_chkFlipV = new QCheckBox(u"Flip Vertical"_s, this);
    m_chkFlipV->setFont(arialFont(14.25));
    place(m_chkFlipV, u"chkFlipV"_s, 240, 1680, 2415, 360);
    m_chkFlipH = new QCheckBox(u"Flip Horizontal"_s, this);
    m_chkFlipH->setFont(arialFont(14.25));
    place(m_chkFlipH, u"chkFlipH"_s, 2760, 1680, 2415, 360);
}

bool CaptureControlWindow::event(QEvent *event)
{
    // The base class handles the event first; the signal follows, and the base class's result is
    // returned unchanged.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate)
        Q_EMIT activated();
    return handled;
}

void CaptureControlWindow::closeEvent(QCloseEvent *event)
{
    // The capture only ever hides the window; a close comes from its frame.
    event->accept();
    // Accepting lets the window close; the signal then lets the capture treat a frame close as a
    // Cancel that hands back nothing.
    Q_EMIT closedByFrame();
}
