/*
 * Builds the "Graphics Locations" window in twips scaled by the screen metrics and keeps it in
 * step with GraphicsPlaces both ways. The places' signals redraw the two lamps, the status line
 * and the sync button's state; edits of the two text boxes and clicks of the two check boxes go
 * back to the places. Saving the defaults, taking a login and showing a message go through
 * callbacks the owner sets, and each is skipped while unset. Activating the window is passed to
 * the places, and an OuterFrame centres the window again once the window manager has framed it.
 */
#include "graphicslocationswindow.h"

#include "core/pictures/graphicsplaces.h"
#include "gui/app/logindialog.h"
#include "gui/app/screen.h"
#include "outerframe.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace {

// A 135 by 135 twip square at the given corner; it has no colour until setLampColour gives it one.
QLabel *lamp(QWidget *parent, const ScreenMetrics &metrics, int left, int top)
{
    auto *label = new QLabel(parent);
    placeInTwips(label, metrics, left, top, 135, 135);
    return label;
}

void setLampColour(QLabel *lamp, const QColor &colour)
{
    // Half the pixel width as the corner radius rounds the square into a circle, so the label must
    // already be placed when this runs.
    const int radius = lamp->width() / 2;
    lamp->setStyleSheet(u"background-color: %1; border-radius: %2px;"_s.arg(colour.name()).arg(radius));
}

Qt::CheckState checkState(int value)
{
    // 1 is checked and 2 partly checked; any other value, such as 3 or -1, shows as unchecked.
    return value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

int checkValue(Qt::CheckState state)
{
    // The inverse of checkState for the three states, so 0, 1 and 2 survive a round trip through
    // the boxes.
    return state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0;
}

} // namespace

GraphicsLocationsWindow::GraphicsLocationsWindow(GraphicsPlaces &places, const ScreenMetrics &metrics,
                                                 QWidget *parent)
    : QWidget(parent, Qt::Window), m_places(places), m_metrics(metrics)
{
    setWindowTitle(u"Graphics Locations"_s);
    // Each axis is converted on its own, so the window is 7140 by 2880 twips at any screen
    // density.
    setFixedSize(m_metrics.toPixelsX(kWidthTwips), m_metrics.toPixelsY(kHeightTwips));

    auto *frame = new QFrame(this);
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    frame->setPalette(palette);
    frame->setFont(arialFont(9.75));
    placeInTwips(frame, m_metrics, 0, 0, kWidthTwips, kHeightTwips);

    m_chkLANStore = new QCheckBox(u"Include LAN at:"_s, frame);
    m_chkLANStore->setCheckState(Qt::Checked);
    placeInTwips(m_chkLANStore, m_metrics, 360, 240, 1695, 375);
    m_txtLocalLAN = new QLineEdit(QString::fromUtf16(kDesignLanPath), frame);
    placeInTwips(m_txtLocalLAN, m_metrics, 2760, 240, 4215, 360);
    auto *first = new QLabel(u"1st"_s, frame);
    // Wider than the design's 300 twips, which cut "2nd" at this font.
    placeInTwips(first, m_metrics, 2370, 315, 375, 300);
    m_shpLAN = lamp(frame, m_metrics, 120, 360);

    m_chkFTPStore = new QCheckBox(u"Include FTP Server:"_s, frame);
    m_chkFTPStore->setCheckState(Qt::Checked);
    placeInTwips(m_chkFTPStore, m_metrics, 360, 750, 1995, 375);
    m_txtWebFTP = new QLineEdit(QString::fromUtf16(kDesignFtpHost), frame);
    placeInTwips(m_txtWebFTP, m_metrics, 2760, 735, 4215, 360);
    auto *second = new QLabel(u"2nd"_s, frame);
    placeInTwips(second, m_metrics, 2370, 825, 375, 300);
    m_shpFTP = lamp(frame, m_metrics, 120, 840);
    for (QCheckBox *box : {m_chkLANStore, m_chkFTPStore}) {
        box->setPalette(palette);
        // The design leaves little room between the box and its caption.
        box->setStyleSheet(u"QCheckBox { spacing: 3px; }"_s);
    }

    m_cmdDone = new QPushButton(u"Done"_s, frame);
    placeInTwips(m_cmdDone, m_metrics, 240, 1320, 1815, 585);
    // Too long for one line at the design width: two lines, as designed.
    m_cmdSyncAll = new QPushButton(u"Synchronize Local\nGraphics"_s, frame);
    placeInTwips(m_cmdSyncAll, m_metrics, 2520, 1320, 2175, 585);
    m_cmdSaveFTP = new QPushButton(u"Save as Default"_s, frame);
    placeInTwips(m_cmdSaveFTP, m_metrics, 5160, 1320, 1815, 585);
    m_lblStatus = new QLabel(frame);
    m_lblStatus->setFont(arialFont(8.25));
    m_lblStatus->setTextFormat(Qt::PlainText);
    placeInTwips(m_lblStatus, m_metrics, 240, 1980, 6615, 300);
    // Where the server's login is entered: below the status line.
    m_cmdLogin = new QPushButton(u"FTP Login..."_s, frame);
    placeInTwips(m_cmdLogin, m_metrics, 5160, 2370, 1815, 390);
    // An empty palette takes the buttons back from the frame's white-on-black colours to the
    // default ones.
    for (QPushButton *button : {m_cmdDone, m_cmdSyncAll, m_cmdSaveFTP, m_cmdLogin})
        button->setPalette(QPalette());

    showLamps();
    showSyncEnabled();
    connect(&m_places, &GraphicsPlaces::lampsChanged, this, &GraphicsLocationsWindow::showLamps);
    connect(&m_places, &GraphicsPlaces::syncEnabledChanged, this, &GraphicsLocationsWindow::showSyncEnabled);
    connect(&m_places, &GraphicsPlaces::statusShown, m_lblStatus, &QLabel::setText);
    // Every keystroke reaches the places. The check boxes use clicked, which fires only on user
    // clicks, so setCheckState in showSettings is never echoed back.
    connect(m_txtLocalLAN, &QLineEdit::textChanged, &m_places, &GraphicsPlaces::lanPathChanged);
    connect(m_txtWebFTP, &QLineEdit::textChanged, &m_places, &GraphicsPlaces::ftpHostChanged);
    connect(m_chkLANStore, &QCheckBox::clicked, this,
            [this] { m_places.lanStoreClicked(checkValue(m_chkLANStore->checkState())); });
    connect(m_chkFTPStore, &QCheckBox::clicked, this,
            [this] { m_places.ftpStoreClicked(checkValue(m_chkFTPStore->checkState())); });
    connect(m_cmdDone, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_cmdSaveFTP, &QPushButton::clicked, this, &GraphicsLocationsWindow::cmdSaveFTPClick);
    connect(m_cmdLogin, &QPushButton::clicked, this, &GraphicsLocationsWindow::cmdLoginClick);
    // Centred at first as if frameless; again once the window manager has
    // put its frame around it.
    connect(new OuterFrame(this), &OuterFrame::needsPlacing, this, [this] {
        // A hidden window is not moved here; showOver centres it when it is next shown.
        if (isVisible())
            centreOverMainWindow();
    });
}

void GraphicsLocationsWindow::setSyncAvailable(bool available)
{
    m_syncAvailable = available;
    showSyncEnabled();
}

void GraphicsLocationsWindow::showSettings(const GraphicsLocationSettings &settings)
{
    // The places already hold these values and tested them.
    const QSignalBlocker lan(m_txtLocalLAN);
    const QSignalBlocker ftp(m_txtWebFTP);
    // The blockers stop the two text boxes from reporting these values back. The check boxes need
    // none, because setCheckState does not emit clicked.
    m_chkLANStore->setCheckState(checkState(settings.lanStore));
    m_chkFTPStore->setCheckState(checkState(settings.ftpStore));
    m_txtLocalLAN->setText(settings.lanPath);
    m_txtWebFTP->setText(settings.ftpHost);
}

void GraphicsLocationsWindow::showOver(QWidget *mainWindow)
{
    // The main window is a child of the frame window, so its own geometry
    // is relative to that frame, not to the screen.
    m_over = mainWindow->window();
    // Centred before show(), so the window first appears in place rather than wherever the window
    // manager puts it.
    centreOverMainWindow();
    show();
    raise();
    activateWindow();
}

void GraphicsLocationsWindow::centreOverMainWindow()
{
    // m_over is a QPointer: it is null before the first showOver and after that window is gone,
    // and then nothing moves.
    if (m_over)
        centreOver(this, m_over->frameGeometry());
}

bool GraphicsLocationsWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        m_places.formActivate();
    // The activation is still handled by QWidget after the places hear of it.
    return QWidget::event(event);
}

void GraphicsLocationsWindow::showLamps()
{
    setLampColour(m_shpLAN, m_places.lanLamp());
    setLampColour(m_shpFTP, m_places.ftpLamp());
}

void GraphicsLocationsWindow::showSyncEnabled()
{
    // Enabled only when both hold: the owner says the sync window can be opened, and the places
    // allow a sync.
    m_cmdSyncAll->setEnabled(m_syncAvailable && m_places.syncEnabled());
}

GraphicsLocationSettings GraphicsLocationsWindow::controls() const
{
    return {checkValue(m_chkLANStore->checkState()), checkValue(m_chkFTPStore->checkState()), m_txtLocalLAN->text(),
            m_txtWebFTP->text()};
}

void GraphicsLocationsWindow::cmdSaveFTPClick()
{
    QString why;
    // An empty reason after both steps means the file was written. A failure from either step ends
    // in one box, and that box is skipped when no message callback is set.
    const std::optional<QByteArray> bytes = writeFtpDefaults(controls(), &why);
    if (bytes && m_saveDefaults)
        why = m_saveDefaults(*bytes);
    if (!why.isEmpty() && m_showMessage)
        m_showMessage(u"Graphics Locations"_s, u"The defaults were not saved: "_s + why);
    // Focus returns to Done whatever the outcome, so Enter then closes the window.
    m_cmdDone->setFocus();
}

void GraphicsLocationsWindow::cmdLoginClick()
{
    LoginDialog dialog(u"FTP Login"_s, u"User name and password for the FTP server %1:"_s.arg(m_txtWebFTP->text()),
                       this);
    // Only the user name is filled in, never the password. A cancelled dialog, or a missing
    // callback, keeps nothing.
    dialog.userBox()->setText(m_places.ftpUser());
    if (dialog.exec() != QDialog::Accepted || !m_loginGiven)
        return;
    m_loginGiven(dialog.user(), dialog.password());
}
