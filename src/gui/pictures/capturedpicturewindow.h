#pragma once

#include <QImage>
#include <QMainWindow>

#include <functional>

class QAction;
class StretchedImage;

// "Captured picture": the last snapshot, mirrored as the flip boxes asked,
// shown stretched to the capture size, with a menu to copy it to the
// clipboard or save it as a JPEG file. Closing it, by its menu or its frame,
// throws the snapshot away.
class CapturedPictureWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CapturedPictureWindow)

public:
    // The save dialog; "" when cancelled. Tests answer with a name themselves.
    using SaveFileChooser = std::function<QString(QWidget *parent)>;
    using ShowMessage = std::function<void(const QString &title, const QString &text)>;

    static constexpr int kJpegQuality = 90;

    explicit CapturedPictureWindow(QWidget *parent);

    void setSaveFileChooser(SaveFileChooser choose) { m_chooseSaveFile = std::move(choose); }
    void setShowMessage(ShowMessage show) { m_showMessage = std::move(show); }

    StretchedImage *imgCaptured() const { return m_imgCaptured; }
    // The mirrored snapshot at the frame's full size; null when there is none.
    QImage picture() const { return m_picture; }
    bool hasPicture() const { return !m_picture.isNull(); }
    // Shows a new snapshot in a shown area of the given size.
    void setPicture(const QImage &picture, QSize shownSize);
    // Forgets the snapshot and hides the window.
    void unload();

    QAction *mnuCopy() const { return m_mnuCopy; }
    QAction *mnuSave() const { return m_mnuSave; }
    QAction *mnuClose() const { return m_mnuClose; }

    void mnuCopyClick();
    void mnuSaveClick();

Q_SIGNALS:
    // The snapshot was thrown away by the user.
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    class Surface;

    StretchedImage *m_imgCaptured = nullptr;
    Surface *m_surface = nullptr;
    QImage m_picture;
    QAction *m_mnuCopy = nullptr;
    QAction *m_mnuSave = nullptr;
    QAction *m_mnuClose = nullptr;
    SaveFileChooser m_chooseSaveFile;
    ShowMessage m_showMessage;
};
