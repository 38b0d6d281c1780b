/*
 * Keeps the picture at the size it was loaded and paints it scaled into the sunken frame's
 * contents. apply() turns a search's request into keep, clear or show. A show whose file yields no
 * image returns the loader's refusal and leaves the box as it was.
 */
#include "previewbox.h"

#include "core/database/searchboxes.h"
#include "core/pictures/picturefile.h"

#include <QPainter>

PreviewBox::PreviewBox(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void PreviewBox::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void PreviewBox::clear()
{
    if (m_image.isNull())
        return;
    m_image = QImage();
    update();
}

QString PreviewBox::apply(const PreviewUpdate &update)
{
    switch (update.action) {
    case PreviewUpdate::Action::Keep:
        break;
    case PreviewUpdate::Action::Clear:
        clear();
        break;
    case PreviewUpdate::Action::Show: {
        PictureFileLoad load = loadPictureFile(update.file);
        if (load.image.isNull())
            return load.refusal;
        setImage(load.image);
        break;
    }
    }
    return {};
}

void PreviewBox::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_image.isNull())
        return;
    const QRect area = contentsRect();
    // KeepAspectRatio fits the whole picture: a 400x200 image in a 100x100 area becomes 100x50,
    // centred with 25 free above and below.
    QRect target(QPoint(), m_image.size().scaled(area.size(), Qt::KeepAspectRatio));
    target.moveCenter(area.center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}
