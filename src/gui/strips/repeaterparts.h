#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// A drawn shape of the scoreboard: a bar, a card marker, the non-combat
// ring or a period dot. It paints itself and lets clicks through to what
// lies beneath, so a tool tip under it still shows.
class RepeaterShapeWidget final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RepeaterShapeWidget)

public:
    enum class Kind
    {
        Rectangle,
        RoundedRectangle,
        Circle,
    };

    RepeaterShapeWidget(Kind kind, int borderWidth, QWidget *parent);

    // An invalid colour draws nothing for that part.
    void setColors(const QColor &border, const QColor &fill);
    QColor border() const { return m_border; }
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const Kind m_kind;
    const int m_borderWidth;
    QColor m_border;
    QColor m_fill;
};

// A picture stretched over the whole widget.
class StretchedPicture final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StretchedPicture)

public:
    explicit StretchedPicture(QWidget *parent);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
