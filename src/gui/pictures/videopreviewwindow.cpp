/*
 * Implements a black top-level window whose StretchedImage fills it with the latest camera frame,
 * with a centred, word-wrapped notice label over it when there is text. setNotice switches between
 * picture and notice, resizeEvent keeps both children covering the window, and window activation
 * is passed on as the activated signal.
 */
#include "videopreviewwindow.h"

#include "stretchedimage.h"

#include <QEvent>
#include <QLabel>

using namespace Qt::StringLiterals;

VideoPreviewWindow::VideoPreviewWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(u"frmVCX"_s);
    setWindowTitle(u"Video preview"_s);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, Qt::white);
    setPalette(dark);
    setAutoFillBackground(true);

    m_vcx = new StretchedImage(this);
    m_vcx->setObjectName(u"vcx"_s);
    m_notice = new QLabel(this);
    m_notice->setObjectName(u"lblNotice"_s);
    // Plain text, so markup characters in a notice show literally.
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->hide();
}

void VideoPreviewWindow::showFrame(const QImage &frame)
{
    m_vcx->setImage(frame);
}

void VideoPreviewWindow::setNotice(const QString &text)
{
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
    // A notice takes the picture's place, so the last frame is cleared rather than left behind it.
    if (!text.isEmpty())
        m_vcx->clear();
}

QString VideoPreviewWindow::notice() const
{
    // A hidden notice counts as none, so after setNotice("") this returns a null QString.
    return m_notice->isHidden() ? QString() : m_notice->text();
}

bool VideoPreviewWindow::event(QEvent *event)
{
    // The base handling runs before the signal is emitted, and its result is returned unchanged.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate)
        Q_EMIT activated();
    return handled;
}

void VideoPreviewWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_vcx->setGeometry(rect());
    // A 4-pixel margin keeps wrapped notice text off the window's edges.
    m_notice->setGeometry(rect().adjusted(4, 4, -4, -4));
}
