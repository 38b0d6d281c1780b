#pragma once

#include "core/app/screenmetrics.h"
#include "core/pictures/pictureassignment.h"

#include <QObject>
#include <QRect>

#include <functional>

class CompetitorEditor;
class CompetitorPanel;
class DatabasePanel;
class QGroupBox;
class QLabel;
class QPushButton;

// The picture buttons on the main window: "Browse" and "Delete Image" for
// the fencer's picture and for the club's logo, and the status line. A
// picture taken from a file goes into its preview box and is stored under
// the key of the name in its search box (see assignFencerImage()); whatever
// else should follow a store, such as the copy to the LAN share and the
// upload, hangs on pictureStored().
class PictureButtons final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PictureButtons)

public:
    // The open dialog for a picture file, opened in the given folder; "" when
    // cancelled. Tests answer with a file name themselves.
    using FileChooser = std::function<QString(const QString &initialFolder)>;
    // A question with OK and Cancel; true for OK.
    using Confirm = std::function<bool(const QString &title, const QString &text)>;

    // Places on the main window, in twips, of the "Capture" button right of
    // each "Browse", and the one kept free for "Graphics Locations".
    static constexpr QRect kFencerCapturePlace{11145, 6300, 855, 390};
    static constexpr QRect kClubCapturePlace{11145, 7155, 855, 390};
    static constexpr QRect kGraphicsLocationsPlace{9765, 8190, 2175, 390};

    // Builds the controls on the main window, below the strip legend.
    PictureButtons(CompetitorEditor &editor, DatabasePanel &database, CompetitorPanel &competitors,
                   QWidget *mainWindow, const ScreenMetrics &metrics);

    void setChoosePictureFile(FileChooser choose) { m_choosePictureFile = std::move(choose); }
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    QGroupBox *fraFencerPix() const { return m_fraFencerPix; }
    QGroupBox *fraClubLogo() const { return m_fraClubLogo; }
    QPushButton *cmdBrowseFencerPix() const { return m_cmdBrowseFencerPix; }
    QPushButton *cmdBrowseClubLogos() const { return m_cmdBrowseClubLogos; }
    QPushButton *cmdDeleteFencerPix() const { return m_cmdDeleteFencerPix; }
    QPushButton *cmdDeleteClubLogo() const { return m_cmdDeleteClubLogo; }
    QPushButton *cmdCaptureFencerImage() const { return m_cmdCaptureFencerImage; }
    QPushButton *cmdCaptureClubLogo() const { return m_cmdCaptureClubLogo; }
    QLabel *lblStatus() const { return m_lblStatus; }
    // The status line: what the last store or delete did, and the upload's
    // progress and errors.
    void setStatusText(const QString &text);

    // Stores the picture its preview box holds now, for the name in the
    // search box and the row in the row-number box. The camera's capture
    // buttons call these too.
    PictureAssignment assignFencerImage() { return assign(PictureKind::FencerPicture); }
    PictureAssignment assignClubLogo() { return assign(PictureKind::ClubLogo); }

    // A picture from elsewhere (the camera) goes into its preview box and is
    // stored as a browsed one is.
    PictureAssignment takePicture(PictureKind kind, const QImage &picture);

    void cmdBrowseFencerPixClick() { browse(PictureKind::FencerPicture); }
    void cmdBrowseClubLogosClick() { browse(PictureKind::ClubLogo); }
    void cmdDeleteFencerPixClick() { deletePicture(PictureKind::FencerPicture); }
    void cmdDeleteClubLogoClick() { deletePicture(PictureKind::ClubLogo); }

Q_SIGNALS:
    // A picture was saved to localPath under the key (key + ".bmp").
    void pictureStored(PictureKind kind, const QString &localPath, const QString &key);

private:
    void build(QWidget *mainWindow, const ScreenMetrics &metrics);
    PictureAssignment assign(PictureKind kind);
    void browse(PictureKind kind);
    void deletePicture(PictureKind kind);
    void setDeletable(PictureKind kind, bool deletable);

    CompetitorEditor &m_editor;
    DatabasePanel &m_database;
    CompetitorPanel &m_competitors;
    FileChooser m_choosePictureFile;
    Confirm m_confirm;

    QGroupBox *m_fraFencerPix = nullptr;
    QGroupBox *m_fraClubLogo = nullptr;
    QPushButton *m_cmdBrowseFencerPix = nullptr;
    QPushButton *m_cmdBrowseClubLogos = nullptr;
    QPushButton *m_cmdDeleteFencerPix = nullptr;
    QPushButton *m_cmdDeleteClubLogo = nullptr;
    QPushButton *m_cmdCaptureFencerImage = nullptr;
    QPushButton *m_cmdCaptureClubLogo = nullptr;
    QLabel *m_lblStatus = nullptr;
};
