/*
 * Works out where a list dropped on a strip may go, and whether a strip's list file path may be
 * used, from the host prefix, data folder and address the strip reports. prefixHost is the common
 * gate: the prefix must be two backslashes followed by a name isShareHost accepts.
 * stripDestinations needs it before building anything, and isStripListPathAllowed compares a
 * parsed path's host with it or with the registered address.
 */
#include "stripdestination.h"

#include "core/shares/sharepath.h"

using namespace Qt::StringLiterals;

namespace {

// Returns the text after the two leading backslashes, and only when isShareHost accepts that text.
std::optional<QString> prefixHost(QStringView prefix)
{
    if (!prefix.startsWith(u"\\\\"))
        return std::nullopt;
    const QStringView host = prefix.mid(2);
    if (!isShareHost(host))
        return std::nullopt;
    return host.toString();
}

} // namespace

QString shareFolderName(QStringView dataFolderPath)
{
    // The match is anywhere in the path and ignores case, so "\ruskodata\lists\" gives
    // "\RuskoData".
    if (dataFolderPath.contains(kRuskoShareFolder, Qt::CaseInsensitive))
        return QString::fromUtf16(kRuskoShareFolder);
    return QString::fromUtf16(kPelkoShareFolder);
}

std::optional<StripDestinations> stripDestinations(const StripInfo &info)
{
    if (!prefixHost(info.hostPrefix))
        return std::nullopt;
    StripDestinations destinations;
    destinations.first = info.hostPrefix + shareFolderName(info.dataFolderPath) + u'\\';
    const QString &data = info.dataFolderPath;
    // Both ends must be backslashes so that prefix plus path joins into "\\HOST\...\"; for example
    // "\\STRIP3" and "\Lists\" give "\\STRIP3\Lists\", kept only when parseSharePath reads it as a
    // folder.
    if (data.startsWith(u'\\') && data.endsWith(u'\\')) {
        const QString second = info.hostPrefix + data;
        if (const std::optional<SharePath> path = parseSharePath(second); path && path->isFolder)
            destinations.second = second;
    }
    return destinations;
}

bool isStripListPathAllowed(QStringView path, const StripInfo &info)
{
    const std::optional<SharePath> parsed = parseSharePath(path);
    // A folder path, or one whose rest is empty, never passes, whatever its host.
    if (!parsed || parsed->isFolder || parsed->rest.isEmpty())
        return false;
    if (const std::optional<QString> host = prefixHost(info.hostPrefix);
        host && parsed->host.compare(*host, Qt::CaseInsensitive) == 0)
        return true;
    return !info.address.isEmpty() && parsed->host.compare(info.address, Qt::CaseInsensitive) == 0;
}
