#pragma once

#include <QString>
#include <QStringView>

// Where a pool file that was cut off before the end of its first tag
// stopped: in that tag (after the complete attributes counted, perhaps
// inside the value of the named one) or before it.
struct FirstTagCut
{
    bool inTag = false;
    qsizetype attributes = 0;
    QString openAttribute;
};

// The file's text after the tokens before its first element: blanks, then
// that element's tag as far as it goes.
FirstTagCut firstTagCut(QStringView rest);
