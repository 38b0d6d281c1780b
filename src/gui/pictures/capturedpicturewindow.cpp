/*
 * Shows one snapshot and offers to copy it or save it. setPicture stores the full-size image,
 * paints it unscaled on the Surface behind, and shows it stretched in the StretchedImage sized to
 * the shown area. Copy and Save both work on m_picture, the full-size copy. unload clears all
 * three and hides the window; the Close item and the frame both call it and then emit unloaded.
 * The save dialog and the message box are held as function members, so tests can replace them
 * through the setters.
 */
#include "capturedpicturewindow.h"

#include "core/app/apptitle.h"
#include "core/app/settingsfiles.h"
#include "stretchedimage.h"

#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// The filter as the window has always offered it, spelling included.
constexpr auto kSaveFilter = u"JPEG files (*.jpg);;All fiels (*.*)";

QString chooseJpegFile(QWidget *parent)
{
    // A new dialog each time, so it opens with an empty file name.
    QFileDialog dialog(parent);
    dialog.setObjectName(u"cdgSave"_s);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QString::fromUtf16(kSaveFilter));
    // With a default suffix, a name typed without one gets .jpg added.
    dialog.setDefaultSuffix(u"jpg"_s);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // Gives the first selected path, or an empty string when cancelled; value(0) also gives an
    // empty string if no file is listed.
    return dialog.selectedFiles().value(0);
}

} // namespace

// The window's own picture lies under the shown snapshot, at its full size.
class CapturedPictureWindow::Surface final : public QWidget
{
public:
    explicit Surface(QWidget *parent) : QWidget(parent) {}
    void setPicture(const QImage &picture)
    {
        m_picture = picture;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Nothing is drawn for a null picture; otherwise the image is drawn at its own size from
        // the top left, so a frame larger than the widget is cut off at the right and bottom.
        if (m_picture.isNull())
            return;
        QPainter painter(this);
        painter.drawImage(0, 0, m_picture);
    }

private:
    QImage m_picture;
};

CapturedPictureWindow::CapturedPictureWindow(QWidget *parent) : QMainWindow(parent, Qt::Window)
{
    setObjectName(u"frmCaptureImage"_s);
    setWindowTitle(u"Captured picture"_s);
    m_surface = new Surface(this);
    setCentralWidget(m_surface);
    // The stretched image is a child of the surface, so it lies over the full-size picture from
    // the top left corner.
    m_imgCaptured = new StretchedImage(m_surface);
    m_imgCaptured->setObjectName(u"imgCaptured"_s);

    QMenu *file = menuBar()->addMenu(u"&File"_s);
    file->setObjectName(u"mnuFile"_s);
    m_mnuCopy = file->addAction(u"&Copy to clipboard"_s, this, &CapturedPictureWindow::mnuCopyClick);
    m_mnuSave = file->addAction(u"&Save image"_s, this, &CapturedPictureWindow::mnuSaveClick);
    file->addSeparator();
    m_mnuClose = file->addAction(u"Close"_s, this, [this] {
        unload();
        Q_EMIT unloaded();
    });

    // Defaults for the dialog and the message; the setters replace them.
    m_chooseSaveFile = chooseJpegFile;
    m_showMessage = [this](const QString &title, const QString &text) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
}

void CapturedPictureWindow::setPicture(const QImage &picture, QSize shownSize)
{
    m_picture = picture;
    m_surface->setPicture(picture);
    // The stretched image covers (0,0) to shownSize, for example 320 by 240 for a fencer, whatever
    // the frame's own size is.
    m_imgCaptured->setGeometry(QRect(QPoint(0, 0), shownSize));
    m_imgCaptured->setImage(picture);
}

void CapturedPictureWindow::unload()
{
    m_picture = QImage();
    m_surface->setPicture({});
    m_imgCaptured->clear();
    hide();
}

void CapturedPictureWindow::mnuCopyClick()
{
    if (m_picture.isNull())
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(m_picture);
}

void CapturedPictureWindow::mnuSaveClick()
{
    if (m_picture.isNull())
        return;
    const QString file = m_chooseSaveFile(this);
    if (file.isEmpty())
        return;
    // Encoded first, then written through a temporary file as every save
    // is: a save that fails keeps the file it would have replaced.
    QBuffer jpeg;
    // The whole JPEG is built in memory first, so the target file is touched only once encoding
    // has worked.
    jpeg.open(QIODevice::WriteOnly);
    QImageWriter writer(&jpeg, "jpeg");
    writer.setQuality(kJpegQuality);
    QString problem;
    if (!writer.write(m_picture))
        problem = writer.errorString();
    else if (!writeFileAtomically(file, jpeg.data(), &problem) && problem.isEmpty())
        problem = u"not written"_s;
    // One warning covers both failures, titled with the program's title and naming the chosen
    // file.
    if (!problem.isEmpty())
        m_showMessage(QString::fromUtf16(kProgramTitle),
                      u"The picture could not be saved as %1: %2"_s.arg(file, problem));
}

void CapturedPictureWindow::closeEvent(QCloseEvent *event)
{
    // Closing by the frame does what the Close menu item does.
    event->accept();
    unload();
    Q_EMIT unloaded();
}
