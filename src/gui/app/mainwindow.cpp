/*
 * Builds the main window's panels and wires them together: the strip grid, database panel,
 * competitor editor and panel, and picture buttons, each constructed after the ones it takes.
 * formLoad then sizes the window, binds the double-strip port, reads the default country file and
 * the database files, and shows the first strip tab. Strip transfers, graphics locations and
 * camera capture are attached later by the application, each only once. The default country
 * settings travel between the file and the widgets through the two check-state conversions.
 */
#include "mainwindow.h"

#include "core/app/filelookup.h"
#include "core/app/appcontext.h"
#include "core/app/apptitle.h"
#include "core/app/settingsfiles.h"
#include "core/lists/competitoreditor.h"
#include "gui/database/databasepanel.h"
#include "gui/database/importwizard.h"
#include "gui/database/loadscreenprogress.h"
#include "gui/database/picturebuttons.h"
#include "gui/lists/competitorpanel.h"
#include "gui/lists/striptransferview.h"
#include "core/pictures/graphicsplaces.h"
#include "core/pictures/camerasource.h"
#include "gui/pictures/cameracapture.h"
#include "gui/pictures/graphicslocationsview.h"
#include "gui/strips/stripgridview.h"
#include "screen.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The file stores the box as 0 clear, 1 ticked, 2 greyed; Qt numbers the
// last two the other way round.
int fileValueOf(Qt::CheckState state)
{
    switch (state) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    case Qt::Unchecked:
        break;
    }
    // Unchecked, and any value outside the enum, is written as 0.
    return 0;
}

Qt::CheckState checkStateOf(int fileValue)
{
    // Any other number, such as 3 or -1, reads as clear.
    return fileValue == 1 ? Qt::Checked : fileValue == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

} // namespace

MainWindow::MainWindow(AppContext &context, StripMonitor &monitor, DoubleStripReceiver *doubleStrip,
                       Database &database, MessageBoxSource messageBox, QWidget *parent)
    : QWidget(parent), m_context(context), m_messageBox(std::move(messageBox)), m_pictures(context.folders),
      m_monitor(monitor)
{
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(background);
    // Strong focus lets the window take the keys that its handlers below swallow.
    setFocusPolicy(Qt::StrongFocus);

    m_stripGrid = new StripGridView(monitor, doubleStrip, this, m_context.metrics);
    m_databasePanel = new DatabasePanel(database, m_context.folders, m_pictures, this, m_context.metrics);
    m_databasePanel->importWizard()->setMessageBox(m_messageBox);
    m_competitorEditor = new CompetitorEditor(database, m_context.folders, this);
    m_competitorEditor->setPictureFinder(&m_pictures);
    // Built after the editor, the database panel and the grid, which it takes; the picture buttons
    // in turn take it.
    m_competitorPanel =
        new CompetitorPanel(*m_competitorEditor, *m_databasePanel, *m_stripGrid, this, m_context.metrics);
    m_pictureButtons = new PictureButtons(*m_competitorEditor, *m_databasePanel, *m_competitorPanel, this,
                                          m_context.metrics);
}

void MainWindow::formLoad()
{
    resize(m_context.metrics.toPixelsX(kWidthTwips), m_context.metrics.toPixelsY(kHeightTwips));
    setWindowTitle(QString::fromUtf16(kProgramTitle));
    m_stripGrid->bindDoubleStripPort();
    readDefaultCountryFile();
    m_databasePanel->setUpColumns();
    readDatabaseFiles();
    m_stripGrid->setCurrentTab(1);
    m_stripGrid->showSelectedPage();
    // The editor starts empty, the search boxes at their placeholders.
    m_competitorPanel->cmdRemoveAllClick();
}

void MainWindow::setUpStripTransfers(ShareWorker &worker, SecretStore &secrets)
{
    // Made only on the first call; later calls with another worker are ignored.
    if (!m_stripTransfers)
        m_stripTransfers =
            new StripTransferView(m_monitor, *m_stripGrid, *m_competitorPanel, worker, secrets, this);
}

void MainWindow::setUpGraphicsLocations(GraphicsPlaces &places, SecretStore &secrets)
{
    if (m_graphicsLocations)
        return;
    m_graphicsLocations = new GraphicsLocationsView(places, secrets, m_context.folders, m_context.metrics, this);
    m_cmdFTP = new QPushButton(u"Graphics Locations"_s, this);
    const QRect place = PictureButtons::kGraphicsLocationsPlace;
    // Placed at the rectangle the picture buttons reserve, given in twips.
    placeInTwips(m_cmdFTP, m_context.metrics, place.x(), place.y(), place.width(), place.height());
    m_cmdFTP->show();
    connect(m_cmdFTP, &QPushButton::clicked, m_graphicsLocations, &GraphicsLocationsView::cmdFTPClick);
    // A picture stored here goes on to the LAN share and the FTP server.
    connect(m_pictureButtons, &PictureButtons::pictureStored, &places,
            [&places](PictureKind kind, const QString &localPath, const QString &key) {
                places.copyToLan(kind, localPath, key);
                places.uploadToFtp(kind, localPath, key);
            });
    connect(&places, &GraphicsPlaces::statusShown, m_pictureButtons, &PictureButtons::setStatusText);
    // Started after the connections, so any status shown from start-up on reaches the picture
    // buttons.
    m_graphicsLocations->startUp();
}

void MainWindow::setUpCameraCapture(std::function<std::unique_ptr<CameraSource>()> makeCamera)
{
    // A second call keeps the first capture and its camera factory.
    if (m_cameraCapture)
        return;
    m_cameraCapture = new CameraCapture(std::move(makeCamera), m_context.metrics, this);
    connect(m_pictureButtons->cmdCaptureFencerImage(), &QPushButton::clicked, m_cameraCapture,
            &CameraCapture::cmdCaptureFencerImageClick);
    connect(m_pictureButtons->cmdCaptureClubLogo(), &QPushButton::clicked, m_cameraCapture,
            &CameraCapture::cmdCaptureClubLogoClick);
    // Taken pictures reach the same picture buttons whose capture buttons started them.
    connect(m_cameraCapture, &CameraCapture::pictureTaken, m_pictureButtons, &PictureButtons::takePicture);
}

QLineEdit *MainWindow::txtDefaultCountry() const
{
    return m_databasePanel->txtDefaultCountry();
}

QCheckBox *MainWindow::chkUseDC() const
{
    return m_databasePanel->chkUseDC();
}

QByteArray MainWindow::defaultCountryFileBytes() const
{
    // For example, a greyed box is written with the check value 2 next to the country text.
    return writeDefaultCountrySettings(txtDefaultCountry()->text(), fileValueOf(chkUseDC()->checkState()));
}

void MainWindow::readDefaultCountryFile()
{
    const std::optional<QByteArray> bytes = readWholeFile(pathIgnoringCase(m_context.folders.dataFolder, kDefaultsFileName));
    // A missing defaults file leaves the boxes as they were.
    if (!bytes)
        return;
    const DefaultCountrySettings settings = readDefaultCountrySettings(*bytes);
    // Each setting is optional; only those present in the file are applied.
    if (settings.country)
        txtDefaultCountry()->setText(*settings.country);
    if (settings.useCheckValue)
        chkUseDC()->setCheckState(checkStateOf(*settings.useCheckValue));
}

void MainWindow::readDatabaseFiles()
{
    // Start-up may show the progress window and the club question before
    // this window is visible.
    LoadScreenProgress progress(*m_databasePanel->loadScreen(), m_messageBox);
    m_databasePanel->readDatabaseFiles(progress);
}

bool MainWindow::event(QEvent *event)
{
    // Each activation of the window is passed on to the competitor panel's formActivate.
    if (event->type() == QEvent::WindowActivate)
        m_competitorPanel->formActivate();
    return QWidget::event(event);
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // Every key press is accepted so it does not travel on to the parent widgets.
    event->accept();
}

void MainWindow::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}
