#pragma once

#include <QWidget>

class QLabel;
class StretchedImage;

// "Video preview": the running camera's live picture, filling the window.
class VideoPreviewWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VideoPreviewWindow)

public:
    explicit VideoPreviewWindow(QWidget *parent);

    StretchedImage *vcx() const { return m_vcx; }
    void showFrame(const QImage &frame);
    // A line in place of the picture, such as why there is none; "" for none.
    void setNotice(const QString &text);
    QString notice() const;

Q_SIGNALS:
    void activated();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    StretchedImage *m_vcx = nullptr;
    QLabel *m_notice = nullptr;
};
