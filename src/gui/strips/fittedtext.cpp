/*
 * Chooses a font size at which a text shows whole in a box: from the design size it steps down
 * half a point at a time to six points, taking the first size at which the text fits on one line
 * or, when it has a space, wrapped. fitOneLine does the same for a single line of a given width,
 * and setFittedText applies fitText's choice to a label.
 */
#include "fittedtext.h"

#include <QFontMetricsF>
#include <QLabel>

#include <algorithm>

namespace {

// Below this a caption is no longer read from the desk.
constexpr double kMinimumPoints = 6.0;
// For a design size of 8.25 the loop tries 8.25, 7.75, 7.25, 6.75 and 6.25; 5.75 is under the
// minimum and ends it.
constexpr double kStepPoints = 0.5;

bool fitsOnOneLine(const QFontMetricsF &metrics, const QString &text, const QSizeF &room)
{
    // One line keeps the design's height, whatever the font's line spacing.
    return metrics.horizontalAdvance(text) <= room.width();
}

bool fitsWrapped(const QFontMetricsF &metrics, const QString &text, const QSizeF &room)
{
    // A word longer than the room still overflows when wrapped, so the size goes on down.
    const QRectF needed =
        metrics.boundingRect(QRectF(QPointF(), room), Qt::AlignCenter | Qt::TextWordWrap, text);
    return needed.width() <= room.width() && needed.height() <= room.height();
}

} // namespace

FittedText fitText(const QFont &designFont, const QString &text, const QSizeF &room)
{
    QFont font = designFont;
    const double design = designFont.pointSizeF();
    // Word wrapping can only break at spaces, so a one-word text is tried on one line only.
    const bool canWrap = text.contains(u' ');
    for (double points = design; points >= kMinimumPoints; points -= kStepPoints) {
        font.setPointSizeF(points);
        const QFontMetricsF metrics(font);
        if (fitsOnOneLine(metrics, text, room))
            return {font, false};
        if (canWrap && fitsWrapped(metrics, text, room))
            return {font, true};
    }
    // A design size already under six points is kept rather than raised.
    font.setPointSizeF(std::min(design, kMinimumPoints));
    // Reached when no tried size fits, or when the design size is under the minimum so no size is
    // tried at all.
    return {font, true, false};
}

FittedText fitOneLine(const QFont &designFont, const QString &text, qreal width)
{
    QFont font = designFont;
    const double design = designFont.pointSizeF();
    for (double points = design; points >= kMinimumPoints; points -= kStepPoints) {
        font.setPointSizeF(points);
        if (QFontMetricsF(font).horizontalAdvance(text) <= width)
            return {font, false};
    }
    font.setPointSizeF(std::min(design, kMinimumPoints));
    // Unlike fitText, this fallback measures, so whole is true when the text fits at the final
    // size.
    return {font, false, QFontMetricsF(font).horizontalAdvance(text) <= width};
}

void setFittedText(QLabel *label, const QFont &designFont, const QString &text, QSizeF room)
{
    if (room.isEmpty()) {
        const int margin = label->margin();
        // With no room given, the label's contents rectangle less its margin on every side is
        // used.
        room = label->contentsRect().adjusted(margin, margin, -margin, -margin).size();
    }
    const FittedText fitted = fitText(designFont, text, room);
    label->setFont(fitted.font);
    label->setWordWrap(fitted.wrap);
    label->setText(text);
}
