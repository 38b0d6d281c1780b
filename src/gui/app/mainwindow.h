#pragma once

#include "core/pictures/picturefolderindex.h"

#include <QWidget>

#include <functional>
#include <memory>

struct AppContext;
class CameraCapture;
class CameraSource;
class CompetitorEditor;
class CompetitorPanel;
class Database;
class DatabasePanel;
class MessageBoxWindow;
class PictureButtons;
class SecretStore;
class ShareWorker;
class StripTransferView;
class GraphicsLocationsView;
class GraphicsPlaces;
class QPushButton;
class QCheckBox;
class DoubleStripReceiver;
class StripGridView;
class StripMonitor;
class QLineEdit;

// The main window: strip grid, database, competitor editor and picture
// buttons. It lives inside the frame window.
class MainWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    static constexpr int kWidthTwips = 15435;
    static constexpr int kHeightTwips = 10915;

    // The program's own message box, made when first asked for.
    using MessageBoxSource = std::function<MessageBoxWindow *()>;

    MainWindow(AppContext &context, StripMonitor &monitor, DoubleStripReceiver *doubleStrip,
               Database &database, MessageBoxSource messageBox, QWidget *parent = nullptr);

    // The window's own set-up, run once when it is first used.
    void formLoad();

    QLineEdit *txtDefaultCountry() const;
    QCheckBox *chkUseDC() const;
    StripGridView *stripGrid() const { return m_stripGrid; }
    DatabasePanel *databasePanel() const { return m_databasePanel; }
    CompetitorEditor *competitorEditor() const { return m_competitorEditor; }
    CompetitorPanel *competitorPanel() const { return m_competitorPanel; }
    PictureButtons *pictureButtons() const { return m_pictureButtons; }
    // The picture look-ups of the whole run, shared by the database's
    // previews and the editor's bold marks.
    const PictureFinder &pictureFinder() const { return m_pictures; }

    // Drops of lists on strip captions and right presses on them reach the
    // strips' shares through the worker.
    void setUpStripTransfers(ShareWorker &worker, SecretStore &secrets);
    StripTransferView *stripTransfers() const { return m_stripTransfers; }
    // The graphics locations window, its start-up test, and the button that
    // opens it.
    void setUpGraphicsLocations(GraphicsPlaces &places, SecretStore &secrets);
    GraphicsLocationsView *graphicsLocations() const { return m_graphicsLocations; }
    QPushButton *cmdFTP() const { return m_cmdFTP; }

    // The "Capture" buttons take pictures from the camera the factory makes.
    void setUpCameraCapture(std::function<std::unique_ptr<CameraSource>()> makeCamera);
    CameraCapture *cameraCapture() const { return m_cameraCapture; }

    // "defaults.kub" as the window's controls hold it now.
    QByteArray defaultCountryFileBytes() const;

protected:
    bool event(QEvent *event) override;
    // Keys that reach the window itself, not one of its controls, do nothing.
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void readDefaultCountryFile();
    void readDatabaseFiles();

    AppContext &m_context;
    MessageBoxSource m_messageBox;
    StripGridView *m_stripGrid = nullptr;
    const PictureFinder m_pictures;
    DatabasePanel *m_databasePanel = nullptr;
    CompetitorEditor *m_competitorEditor = nullptr;
    CompetitorPanel *m_competitorPanel = nullptr;
    PictureButtons *m_pictureButtons = nullptr;
    StripTransferView *m_stripTransfers = nullptr;
    GraphicsLocationsView *m_graphicsLocations = nullptr;
    QPushButton *m_cmdFTP = nullptr;
    CameraCapture *m_cameraCapture = nullptr;
    StripMonitor &m_monitor;
};
