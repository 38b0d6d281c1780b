#pragma once

#include <QFrame>
#include <QImage>

struct PreviewUpdate;

// A picture box beside a search box: the fencer's picture, the club's logo
// or the country's flag, scaled to fit and centred. It keeps the picture as
// loaded, so the picture buttons can work on the full size.
class PreviewBox final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewBox)

public:
    explicit PreviewBox(QWidget *parent = nullptr);

    const QImage &image() const { return m_image; }
    bool hasPicture() const { return !m_image.isNull(); }
    void setImage(const QImage &image);
    void clear();

    // Does what a search asks. A file that cannot be read as a picture
    // leaves the box as it was; the result then says why, for the status
    // line ("" when the box did as asked).
    QString apply(const PreviewUpdate &update);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
