#include "sharepath.h"

#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool isIpv4(QStringView host)
{
    const QList<QStringView> parts = host.split(u'.');
    if (parts.size() != 4)
        return false;
    for (QStringView part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (QChar c : part)
            if (c < u'0' || c > u'9')
                return false;
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

bool isPlainSegment(QStringView segment)
{
    if (segment.isEmpty() || segment == u"." || segment == u"..")
        return false;
    for (QChar c : segment) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
        if (u"/\\:*?\"<>|"_s.contains(c))
            return false;
    }
    return true;
}

} // namespace

bool isShareHost(QStringView host)
{
    // Empty and over-long host text is refused before any splitting.
    if (host.isEmpty() || host.size() > 253)
        return false;
    if (isIpv4(host))
        return true;
    // A name whose last label is all digits would be read as a broken address.
    const QStringView last = host.mid(host.lastIndexOf(u'.') + 1);
    // For "pc.123" the last label "123" is all digits, so the host is refused. With no dot,
    // lastIndexOf gives -1 and mid(0) takes the whole host, so "12345" is refused too. A trailing
    // dot leaves an empty last label, which all_of passes, so "pc." is refused as well.
    if (std::all_of(last.begin(), last.end(), [](QChar c) { return c.isDigit(); }))
        return false;
    for (QStringView label : host.split(u'.')) {
        // Labels may hold up to 63 characters; only a leading "-" is refused, not a trailing one.
        if (label.isEmpty() || label.size() > 63 || label.front() == u'-')
            return false;
        for (QChar c : label) {
            const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                                 (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
            if (!allowed)
                return false;
        }
    }
    return true;
}

// "\\pc1\pix\a.bmp" gives host "pc1", share "pix", rest ["a.bmp"] and isFolder false.
std::optional<SharePath> parseSharePath(QStringView path)
{
    if (!path.startsWith(u"\\\\"))
        return std::nullopt;
    SharePath result;
    QStringView body = path.mid(2);
    // Only one trailing backslash is chopped, so "\\pc\s\\" leaves an empty last segment that
    // isPlainSegment then refuses.
    if (body.endsWith(u'\\')) {
        result.isFolder = true;
        body.chop(1);
    }
    const QList<QStringView> parts = body.split(u'\\');
    // A host and a share are both required; "\\pc1" splits into one part and fails.
    if (parts.size() < 2 || !isShareHost(parts[0]))
        return std::nullopt;
    for (qsizetype i = 1; i < parts.size(); ++i)
        if (!isPlainSegment(parts[i]))
            return std::nullopt;
    result.host = parts[0].toString();
    result.share = parts[1].toString();
    for (qsizetype i = 2; i < parts.size(); ++i)
        result.rest.append(parts[i].toString());
    // A bare share always counts as a folder, so "\\pc1\pix" rebuilds as "\\pc1\pix\".
    if (result.rest.isEmpty())
        result.isFolder = true;
    return result;
}

QString SharePath::toString() const
{
    QString text = u"\\\\"_s + host + u'\\' + share;
    for (const QString &segment : rest)
        text += u'\\' + segment;
    if (isFolder)
        text += u'\\';
    return text;
}

QString SharePath::toSmbUrl(int port) const
{
    QString url = u"smb://"_s + host;
    if (port != 445)
        url += u':' + QString::number(port);
    url += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(share));
    for (const QString &segment : rest)
        url += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return url;
}

// "/mnt//lan/" gives names ["mnt", "lan"] with isFolder true; "/" gives no names and also counts
// as a folder.
std::optional<LocalPath> parseLocalPath(QStringView path)
{
    if (!path.startsWith(u'/'))
        return std::nullopt;
    LocalPath result;
    for (QStringView name : path.split(u'/', Qt::SkipEmptyParts)) {
        if (name == u"." || name == u"..")
            return std::nullopt;
        for (QChar c : name)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                return std::nullopt;
        result.names.append(name.toString());
    }
    result.isFolder = result.names.isEmpty() || path.endsWith(u'/');
    return result;
}
