#include "picturebuttons.h"

#include "core/lists/competitoreditor.h"
#include "core/pictures/picturefile.h"
#include "databaselistview.h"
#include "databasepanel.h"
#include "gui/app/screen.h"
#include "gui/lists/competitorpanel.h"
#include "gui/strips/fittedtext.h"
#include "previewbox.h"
#include "searchbox.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

constexpr auto kPictureFileFilter = u"Pictures (*.bmp *.jpg *.gif)";

// Design places in twips. The buttons take the free space of the main
// window's right half, below the strip legend (bottom 5820) and left of
// "Show IP Data" and "Show Call Log" (13860..15075 x 6120..6840). In each
// frame: "Browse", the place of "Capture", "Delete Image".
constexpr int kLeft = 9765;
constexpr int kFrameWidth = 3615;
constexpr int kFrameHeight = 765;
constexpr int kFencerFrameTop = 6030;
constexpr int kClubFrameTop = 6885;
constexpr int kButtonsDown = 270; // from a frame's top to its buttons
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 390;
constexpr int kStatusTop = 7770;
constexpr int kStatusWidth = 15075 - kLeft;
// Two lines, down to "Graphics Locations" below it.
constexpr int kStatusHeight = 420;

static_assert(PictureButtons::kFencerCapturePlace.top() == kFencerFrameTop + kButtonsDown);
static_assert(PictureButtons::kClubCapturePlace.top() == kClubFrameTop + kButtonsDown);
static_assert(PictureButtons::kGraphicsLocationsPlace.top() >= kStatusTop + kStatusHeight);

QFont buttonFont()
{
    return arialFont(8.25);
}

// The message's last words whole on the second line, as many as it holds,
// and the rest on the first, shortened in its middle.
QString shortenedToTwoLines(const QString &text, const QFontMetrics &metrics, int width)
{
    qsizetype from = text.size();
    for (qsizetype space = text.lastIndexOf(u' '); space >= 0; space = text.lastIndexOf(u' ', space - 1)) {
        if (metrics.horizontalAdvance(text.mid(space + 1)) > width)
            break;
        from = space + 1;
        if (space == 0)
            break;
    }
    QString last = text.mid(from);
    if (last.isEmpty()) {
        // Its last word alone is wider than the line.
        from = text.lastIndexOf(u' ') + 1;
        last = metrics.elidedText(text.mid(from), Qt::ElideMiddle, width);
    }
    const QString first = metrics.elidedText(text.left(from).trimmed(), Qt::ElideMiddle, width);
    return first.isEmpty() ? last : first + u'\n' + last;
}

QString choosePictureFile(QWidget *parent, const QString &initialFolder)
{
    // A new dialog each time, so it opens with an empty file name.
    QFileDialog dialog(parent);
    dialog.setObjectName(u"cdgPicture"_s);
    dialog.setDirectory(initialFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromUtf16(kPictureFileFilter));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

bool askOkCancel(QWidget *parent, const QString &title, const QString &text)
{
    // A file name is shown as it is, whatever characters it holds.
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Ok;
}

} // namespace

PictureButtons::PictureButtons(CompetitorEditor &editor, DatabasePanel &database,
                               CompetitorPanel &competitors, QWidget *mainWindow,
                               const ScreenMetrics &metrics)
    : QObject(mainWindow), m_editor(editor), m_database(database), m_competitors(competitors)
{
    m_choosePictureFile = [mainWindow](const QString &folder) {
        return choosePictureFile(mainWindow, folder);
    };
    m_confirm = [mainWindow](const QString &title, const QString &text) {
        return askOkCancel(mainWindow, title, text);
    };
    build(mainWindow, metrics);

    connect(m_cmdBrowseFencerPix, &QPushButton::clicked, this, &PictureButtons::cmdBrowseFencerPixClick);
    connect(m_cmdBrowseClubLogos, &QPushButton::clicked, this, &PictureButtons::cmdBrowseClubLogosClick);
    connect(m_cmdDeleteFencerPix, &QPushButton::clicked, this, &PictureButtons::cmdDeleteFencerPixClick);
    connect(m_cmdDeleteClubLogo, &QPushButton::clicked, this, &PictureButtons::cmdDeleteClubLogoClick);
    // The panel's search look-ups, the stores and the deletes all set the
    // deletable state there; the buttons only follow it.
    m_cmdDeleteFencerPix->setEnabled(m_database.isFencerPixDeletable());
    m_cmdDeleteClubLogo->setEnabled(m_database.isClubLogoDeletable());
    connect(&m_database, &DatabasePanel::fencerPixDeletableChanged, m_cmdDeleteFencerPix,
            &QPushButton::setEnabled);
    connect(&m_database, &DatabasePanel::clubLogoDeletableChanged, m_cmdDeleteClubLogo,
            &QPushButton::setEnabled);
    connect(&m_database, &DatabasePanel::previewRefused, this, &PictureButtons::setStatusText);
}

void PictureButtons::build(QWidget *mainWindow, const ScreenMetrics &metrics)
{
    const auto frame = [&](const QString &title, int top) {
        auto *box = new QGroupBox(title, mainWindow);
        box->setFont(buttonFont());
        placeInTwips(box, metrics, kLeft, top, kFrameWidth, kFrameHeight);
        return box;
    };
    // The buttons sit on the main window over their frames, so that all
    // share the window's twips.
    const auto button = [&](const QString &caption, int left, int top, int width = kButtonWidth) {
        auto *b = new QPushButton(caption, mainWindow);
        b->setFont(buttonFont());
        placeInTwips(b, metrics, left, top, width, kButtonHeight);
        return b;
    };
    const auto captureButton = [&](const QString &name, QRect place) {
        QPushButton *b = button(u"Capture"_s, place.x(), place.y(), place.width());
        b->setObjectName(name);
        return b;
    };
    const int deleteLeft = kFencerCapturePlace.right() + 1 + 60;

    m_fraFencerPix = frame(u"Fencer Picture"_s, kFencerFrameTop);
    m_cmdBrowseFencerPix = button(u"Browse"_s, kLeft + 105, kFencerCapturePlace.top());
    m_cmdDeleteFencerPix = button(u"Delete Image"_s, deleteLeft, kFencerCapturePlace.top());
    m_cmdBrowseFencerPix->setToolTip(u"Take the fencer's picture from a picture file"_s);
    m_cmdCaptureFencerImage = captureButton(u"cmdCaptureFencerImage"_s, kFencerCapturePlace);
    m_cmdCaptureFencerImage->setToolTip(u"Take the fencer's picture with a camera"_s);

    m_fraClubLogo = frame(u"Club Logo"_s, kClubFrameTop);
    m_cmdBrowseClubLogos = button(u"Browse"_s, kLeft + 105, kClubCapturePlace.top());
    m_cmdDeleteClubLogo = button(u"Delete Image"_s, deleteLeft, kClubCapturePlace.top());
    m_cmdBrowseClubLogos->setToolTip(u"Take the club's logo from a picture file"_s);
    m_cmdCaptureClubLogo = captureButton(u"cmdCaptureClubLogo"_s, kClubCapturePlace);
    m_cmdCaptureClubLogo->setToolTip(u"Take the club's logo with a camera"_s);

    m_lblStatus = new QLabel(mainWindow);
    m_lblStatus->setObjectName(u"lblStatus"_s);
    m_lblStatus->setFont(buttonFont());
    m_lblStatus->setTextFormat(Qt::PlainText);
    m_lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeInTwips(m_lblStatus, metrics, kLeft, kStatusTop, kStatusWidth, kStatusHeight);
}

void PictureButtons::setStatusText(const QString &text)
{
    // A message wider than the line goes onto the second one, smaller if it
    // must. One too long even so (a very long file name in it) is cut in its
    // middle: a message ends with the reason and its figures.
    const QRect room = m_lblStatus->contentsRect();
    const FittedText fitted = fitText(buttonFont(), text, room.size());
    if (fitted.whole) {
        m_lblStatus->setFont(fitted.font);
        m_lblStatus->setWordWrap(fitted.wrap);
        m_lblStatus->setText(text);
        m_lblStatus->setToolTip(QString());
        return;
    }
    m_lblStatus->setFont(buttonFont());
    m_lblStatus->setWordWrap(false);
    m_lblStatus->setText(shortenedToTwoLines(text, QFontMetrics(buttonFont()), room.width()));
    m_lblStatus->setToolTip(text);
}

void PictureButtons::setDeletable(PictureKind kind, bool deletable)
{
    if (kind == PictureKind::FencerPicture)
        m_database.setFencerPixDeletable(deletable);
    else
        m_database.setClubLogoDeletable(deletable);
}

PictureAssignment PictureButtons::assign(PictureKind kind)
{
    const bool fencer = kind == PictureKind::FencerPicture;
    const PreviewBox *box = fencer ? m_database.imgFencer() : m_database.imgClub();
    const QString search = (fencer ? m_database.txtSearchName() : m_database.txtSearchClub())->text();
    const QString rowNumber = m_competitors.cboFencerNum()->currentText();
    PictureAssignment result = fencer ? ::assignFencerImage(m_editor, box->image(), search, rowNumber)
                                      : ::assignClubLogo(m_editor, box->image(), search, rowNumber);
    setStatusText(result.status);
    if (result.saved()) {
        setDeletable(kind, true);
        Q_EMIT pictureStored(kind, result.savedPath, result.key);
    }
    return result;
}

PictureAssignment PictureButtons::takePicture(PictureKind kind, const QImage &picture)
{
    (kind == PictureKind::FencerPicture ? m_database.imgFencer() : m_database.imgClub())->setImage(picture);
    return assign(kind);
}

void PictureButtons::browse(PictureKind kind)
{
    // A cancelled dialog or a file that is no picture ends the browse with
    // nothing changed; a picture Qt refuses (too large to decode, say) has
    // the status line say why.
    const QString file = m_choosePictureFile(pictureFolder(m_editor.folders(), kind));
    if (file.isEmpty())
        return;
    const PictureFileLoad load = loadPictureFile(file);
    if (load.image.isNull()) {
        if (!load.noPicture)
            setStatusText(load.refusal);
        return;
    }
    takePicture(kind, load.image);
}

void PictureButtons::deletePicture(PictureKind kind)
{
    const bool fencer = kind == PictureKind::FencerPicture;
    PreviewBox *box = fencer ? m_database.imgFencer() : m_database.imgClub();
    DatabaseListView *list = fencer ? m_database.lvwFencerData() : m_database.lvwClubData();
    const QString search = (fencer ? m_database.txtSearchName() : m_database.txtSearchClub())->text();
    const PictureDeletion found = fencer ? findFencerPictureToDelete(list->list(), m_editor.folders(), search)
                                         : findClubLogoToDelete(list->list(), m_editor.folders(), search);
    if (found.entryRow >= 0)
        list->selectEntry(found.entryRow);
    if (!found.found()) {
        // Nothing to ask about: no name, no entry, or no file for the entry.
        box->clear();
        if (found.clearsDeletable())
            setDeletable(kind, false);
        return;
    }
    if (m_confirm(QString::fromUtf16(kDeleteImageTitle), found.question())) {
        const PictureRemoval removal =
            deleteFoundPicture(m_editor, found, m_competitors.cboFencerNum()->currentText());
        setStatusText(removal.status);
        if (removal.deleted)
            box->clear();
    }
    setDeletable(kind, false);
}
