#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

class QLabel;

// How a text that comes from a strip (a strip's name, a fencer's name, a
// format caption) shows whole in a box laid out for shorter ones.
struct FittedText
{
    QFont font;
    bool wrap = false;
    bool whole = true; // false: too long even at the smallest size, and cut
};

// The design font when the text fits on one line; otherwise the largest
// smaller size at which it fits, on one line or wrapped at its spaces. A text
// too long even at the smallest size gets that size, wrapped, and is cut.
FittedText fitText(const QFont &designFont, const QString &text, const QSizeF &room);

// The design font when the text fits on one line of that width; otherwise
// the largest smaller size at which it does. A text too long even at the
// smallest size gets that size, and whole is false.
FittedText fitOneLine(const QFont &designFont, const QString &text, qreal width);

// Shows text in label as fitText says, within the label's contents or,
// when given, within the room at the top of it.
void setFittedText(QLabel *label, const QFont &designFont, const QString &text, QSizeF room = {});
