#pragma once

#include <QStringView>

#include <algorithm>

// A control character (below 0x20, or DEL) in text that goes into a line of
// a protocol, an FTP command above all, would end that line early and let
// the rest be read as commands of their own. Text from outside that holds
// one is refused, never trimmed: a trimmed login or name is another one.
inline bool holdsControlCharacter(QStringView text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}
