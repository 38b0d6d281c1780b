/*
 * A combo box whose closed face draws the chosen text fitted to its edit field. shown() works out
 * the text and font from that field's width, paintEvent draws with them, and on every text change
 * the tool tip is set to carry the full text only when it was shortened.
 */
#include "fittedcombobox.h"

#include "gui/strips/fittedtext.h"

#include <QFontMetrics>
#include <QStyleOptionComboBox>
#include <QStylePainter>

FittedComboBox::FittedComboBox(QWidget *parent) : QComboBox(parent)
{
    connect(this, &QComboBox::currentTextChanged, this, &FittedComboBox::chosenChanged);
}

QRect FittedComboBox::textRoom() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws the text a pixel in from each side of the field.
    return style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
        .adjusted(1, 0, -1, 0);
}

FittedComboBox::Shown FittedComboBox::shown() const
{
    const QString text = currentText();
    const int width = textRoom().width();
    // fitOneLine is asked for a font that fits; when even that does not fit the text whole, the
    // text is elided in the middle using that smaller font's metrics.
    const FittedText fitted = fitOneLine(font(), text, width);
    if (fitted.whole)
        return {text, fitted.font};
    return {QFontMetrics(fitted.font).elidedText(text, Qt::ElideMiddle, width), fitted.font};
}

QString FittedComboBox::shownText() const
{
    return shown().text;
}

QFont FittedComboBox::shownFont() const
{
    return shown().font;
}

void FittedComboBox::chosenChanged()
{
    // The tool tip is cleared when the text shows whole; it is updated on text changes only, not
    // on resizes.
    setToolTip(shownText() == currentText() ? QString() : currentText());
}

void FittedComboBox::paintEvent(QPaintEvent *)
{
    // As QComboBox draws itself, with the row's text fitted to the field.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The frame and arrow are drawn first, as QComboBox does, then the label is drawn with the
    // fitted text and font in place of the row's own.
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const Shown text = shown();
    option.currentText = text.text;
    painter.setFont(text.font);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
