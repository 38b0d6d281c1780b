/*
 * Classifies and parses the texts a strip PC sends to its status port: an IPv4 address
 * announcement, a "++" data path or a "!!" call text.
 */
#include "statusdatagram.h"

#include <QHostAddress>

namespace statusdatagram {

bool looksLikeAnnouncement(QStringView text)
{
    return text.count(u'.') >= 3;
}

bool isUsableAddress(QStringView text)
{
    if (!looksLikeAnnouncement(text))
        return false;
    QHostAddress address;
    // The parsed address must print back exactly as the input, so any other spelling is refused.
    return address.setAddress(text.toString()) && address.protocol() == QAbstractSocket::IPv4Protocol &&
           address.toString() == text;
}

std::optional<QString> dataPath(QStringView text)
{
    if (!text.startsWith(u"++"))
        return std::nullopt;
    // A text of four characters or fewer, such as "++ab", gives an empty path rather than nothing.
    return text.size() > 4 ? text.mid(4).toString() : QString();
}

std::optional<QString> callText(QStringView text)
{
    if (!text.startsWith(u"!!"))
        return std::nullopt;
    return text.mid(2).toString();
}

} // namespace statusdatagram
