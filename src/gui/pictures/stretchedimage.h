#pragma once

#include <QImage>
#include <QWidget>

// A picture drawn stretched to the widget's whole size; nothing while it has
// none. The live preview and the captured picture both show this way.
class StretchedImage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StretchedImage)

public:
    explicit StretchedImage(QWidget *parent = nullptr);

    const QImage &image() const { return m_image; }
    bool hasPicture() const { return !m_image.isNull(); }
    void setImage(const QImage &image);
    void clear();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
