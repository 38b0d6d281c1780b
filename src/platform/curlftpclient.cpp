#include "curlftpclient.h"

#include "core/pictures/ftplisting.h"
#include "core/shares/sharetempname.h"

#include <curl/curl.h>

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

FtpResult fault(FtpFault kind, const QString &detail)
{
    return FtpResult{kind, detail};
}

FtpResult notOpen()
{
    return fault(FtpFault::Failed, u"no connection to the server was opened"_s);
}

FtpResult badName(const QString &name)
{
    return fault(FtpFault::Failed, u"not a name the server can be given: "_s + name);
}

// Not empty, no "/" and nothing that would end an FTP command line early.
// curl refuses control characters in a URL's path too, but only once it
// has logged in.
bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name == "."_L1 || name == ".."_L1)
        return false;
    return !name.contains(u'/') && !holdsControlCharacter(name);
}

// "/PelkoData/graphics/pix" -> its names; nothing for a path that is not
// absolute or has a name no server could take.
std::optional<QStringList> folderNames(const QString &folder)
{
    if (!folder.startsWith(u'/'))
        return std::nullopt;
    const QStringList names = folder.split(u'/', Qt::SkipEmptyParts);
    if (!std::all_of(names.begin(), names.end(), isPlainName))
        return std::nullopt;
    return names;
}

// A write to a connection the server has dropped raises SIGPIPE, which
// would end the program. curl's own socket writes avoid it; with
// CURLOPT_NOSIGNAL it no longer blocks the signal around the TLS library's.
// Ignored here unless someone installed a handler.
void ignoreBrokenPipes()
{
    struct sigaction current = {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);
}

} // namespace

CurlFtpClient::CurlFtpClient() : CurlFtpClient(CurlFtpTimeouts{}) {}

CurlFtpClient::CurlFtpClient(const CurlFtpTimeouts &timeouts) : m_timeouts(timeouts)
{
    // Here, on the thread that makes the client, not on the worker: before
    // 7.84 the global set-up was not safe to run beside other threads.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    Q_UNUSED(initialised)
    ignoreBrokenPipes();
    m_systemCaFile = CurlFtpSession::libraryCaFile();
}

QString CurlFtpClient::systemCaFile() const
{
    return QFile::decodeName(m_systemCaFile);
}

void CurlFtpClient::setSystemCaFile(const QString &path)
{
    m_systemCaFile = QFile::encodeName(path);
}

CurlFtpClient::~CurlFtpClient()
{
    close();
}

FtpResult CurlFtpClient::open(const FtpServer &server)
{
    close();
    if (server.host.isEmpty() || server.port < 1 || server.port > 65535)
        return fault(FtpFault::NoConnection, u"no server name or port"_s);
    // curl sends the login as it is given, line breaks included.
    if (!isSendableLogin(server))
        return fault(FtpFault::LoginRefused, u"the user name or password holds a control character (such as "
                                             "a line break) and was not sent to the server"_s);
    QUrl origin;
    origin.setScheme(u"ftp"_s);
    origin.setHost(server.host);
    origin.setPort(server.port);
    if (!origin.isValid() || origin.host().isEmpty())
        return fault(FtpFault::NoConnection, u"not a server name: "_s + server.host);
    m_session = std::make_unique<CurlFtpSession>(server, origin.toEncoded(QUrl::FullyEncoded), m_timeouts,
                                                 m_systemCaFile);
    if (!m_session->isValid()) {
        close();
        return fault(FtpFault::Failed, u"the FTP library did not start"_s);
    }
    // A transfer of nothing: connects, switches to TLS, logs in.
    CurlFtpTransfer transfer;
    const FtpResult result =
        m_session->outcome(m_session->perform(CurlFtpRequest(m_session->origin() + '/', true), transfer),
                           transfer, CurlFtpSession::Phase::Login);
    if (!result.ok())
        close();
    return result;
}

void CurlFtpClient::close()
{
    m_session.reset(); // sends QUIT
    m_noMachineListing = false;
}

QString CurlFtpClient::leftoversKey(const QStringList &folder) const
{
    return QString::fromLatin1(m_session->origin()) + u'/' + folder.join(u'/');
}

QByteArray CurlFtpClient::fileUrl(const QStringList &folder, const QString &name) const
{
    // "/%2F" makes the path absolute: curl changes into "/a/b" with one CWD.
    QByteArray url = m_session->origin() + "/%2F";
    for (const QString &part : folder)
        url += QUrl::toPercentEncoding(part) + '/';
    return url + QUrl::toPercentEncoding(name);
}

QByteArray CurlFtpClient::serverPath(const QStringList &folder, const QString &name)
{
    QString path = u"/"_s;
    for (const QString &part : folder)
        path += part + u'/';
    return (path + name).toUtf8();
}

FtpResult CurlFtpClient::enterFolder(const QString &folder)
{
    if (!m_session)
        return notOpen();
    const auto names = folderNames(folder);
    if (!names)
        return badName(folder);
    CurlFtpTransfer transfer;
    // A folder URL without a transfer sends only the CWD.
    return m_session->outcome(m_session->perform(CurlFtpRequest(folderUrl(*names), true), transfer),
                              transfer);
}

FtpListing CurlFtpClient::list(const QString &folder)
{
    if (!m_session)
        return FtpListing{notOpen(), {}, {}};
    const auto names = folderNames(folder);
    if (!names)
        return FtpListing{badName(folder), {}, {}};
    return listFolder(*names);
}

FtpListing CurlFtpClient::listFolder(const QStringList &folder)
{
    FtpListing listing;
    QByteArray bytes;
    CurlFtpTransfer transfer;
    const auto fetch = [&] {
        bytes.clear();
        transfer = CurlFtpTransfer{};
        transfer.buffer = &bytes;
        transfer.limit = MaxListingBytes;
        CurlFtpRequest request(folderUrl(folder));
        request.listCommand = m_noMachineListing ? nullptr : "MLSD";
        return m_session->perform(request, transfer);
    };
    int code = fetch();
    const long reply = m_session->replyCode();
    if (code == CURLE_FTP_COULDNT_RETR_FILE && !m_noMachineListing && reply >= 500 && reply <= 504) {
        // A server without MLSD ("500 Command not understood"): LIST it is,
        // for the rest of the batch.
        m_noMachineListing = true;
        code = fetch();
    }
    const QString path = u'/' + folder.join(u'/');
    if (transfer.overLimit) {
        listing.result =
            fault(FtpFault::Failed,
                  u"the listing of %1 is longer than %2 MB"_s.arg(path).arg(MaxListingBytes >> 20));
        return listing;
    }
    if (code != CURLE_OK) {
        listing.result = m_session->outcome(code, transfer);
        return listing;
    }
    FtpFolderEntries entries = m_noMachineListing ? parseLongListing(bytes, MaxListingNames)
                                                  : parseMachineListing(bytes, MaxListingNames);
    if (entries.tooMany) {
        listing.result =
            fault(FtpFault::Failed, u"%1 holds more than %2 names"_s.arg(path).arg(MaxListingNames));
        return listing;
    }
    listing.files = std::move(entries.files);
    listing.folders = std::move(entries.folders);
    QStringList &leftovers = m_leftovers[leftoversKey(folder)];
    leftovers.clear();
    for (const QString &file : std::as_const(listing.files))
        if (file.startsWith(u'~'))
            leftovers << file;
    return listing;
}

std::optional<qint64> CurlFtpClient::storedSize(const QStringList &folder, const QString &name)
{
    CurlFtpTransfer transfer;
    if (m_session->perform(CurlFtpRequest(fileUrl(folder, name), true), transfer) != CURLE_OK)
        return std::nullopt;
    const qint64 size = m_session->announcedSize();
    return size >= 0 ? std::optional<qint64>(size) : std::nullopt;
}

FtpResult CurlFtpClient::renameOver(const QStringList &folder, const QString &from, const QString &to)
{
    const QByteArray target = serverPath(folder, to);
    CurlFtpRequest request(folderUrl(folder), true);
    request.quote = {"RNFR " + serverPath(folder, from), "RNTO " + target};
    CurlFtpTransfer transfer;
    int code = m_session->perform(request, transfer);
    if (code == CURLE_QUOTE_ERROR) {
        // Some servers (Windows ones) will not rename onto an existing file.
        // Then the old file goes first: for a moment there is none.
        request.quote.prepend("DELE " + target);
        transfer = CurlFtpTransfer{};
        code = m_session->perform(request, transfer);
    }
    if (code == CURLE_QUOTE_ERROR)
        return fault(FtpFault::Failed,
                     u"the server would not rename %1 to %2: %3"_s.arg(
                         from, to, m_session->withoutPassword(QString::fromUtf8(transfer.lastReply))));
    return m_session->outcome(code, transfer);
}

void CurlFtpClient::removeQuietly(const QStringList &folder, const QStringList &names)
{
    if (names.isEmpty())
        return;
    CurlFtpRequest request(folderUrl(folder), true);
    for (const QString &name : names)
        request.quote << "*DELE " + serverPath(folder, name); // "*": go on when one fails
    CurlFtpTransfer transfer;
    m_session->perform(request, transfer);
}

void CurlFtpClient::removeLeftovers(const QStringList &folder, const QString &name)
{
    // What a cut upload of an earlier run left. The folder is listed once
    // while the client lives, not before every upload: a pictures folder
    // holds thousands of names, and the client's own failed uploads clear
    // up after themselves. list() may already have done it.
    const QString key = leftoversKey(folder);
    if (!m_leftovers.contains(key) && !listFolder(folder).result.ok())
        m_leftovers.insert(key, {});
    QStringList &leftovers = m_leftovers[key];
    QStringList ours;
    for (auto it = leftovers.begin(); it != leftovers.end();) {
        if (isTemporaryNameOf(*it, name)) {
            ours << *it;
            it = leftovers.erase(it);
        } else {
            ++it;
        }
    }
    removeQuietly(folder, ours);
}

FtpResult CurlFtpClient::upload(const QString &folder, const QString &name, const QString &localFile,
                                int blockBytes, const Progress &progress)
{
    if (!m_session)
        return notOpen();
    const auto names = folderNames(folder);
    if (!names)
        return badName(folder);
    if (!isPlainName(name))
        return badName(name);
    QFile source(localFile);
    if (!source.open(QIODevice::ReadOnly))
        return fault(FtpFault::Failed, u"cannot read %1: %2"_s.arg(localFile, source.errorString()));

    removeLeftovers(*names, name);
    const QString temporary = temporaryNameFor(name);
    CurlFtpTransfer transfer;
    transfer.source = &source;
    transfer.total = source.size();
    transfer.block = std::max(blockBytes, 1);
    transfer.progress = &progress;
    CurlFtpRequest request(fileUrl(*names, temporary));
    request.upload = true;
    FtpResult result = m_session->outcome(m_session->perform(request, transfer), transfer);
    if (result.ok() && transfer.sent != transfer.total)
        result = fault(FtpFault::Failed, u"%1 of %2 bytes sent"_s.arg(transfer.sent).arg(transfer.total));
    if (result.ok()) {
        // The server's own count, where it tells (SIZE).
        const std::optional<qint64> stored = storedSize(*names, temporary);
        if (stored && *stored != transfer.total)
            result = fault(FtpFault::Failed,
                           u"the server holds %1 of %2 bytes"_s.arg(*stored).arg(transfer.total));
    }
    if (result.ok())
        result = renameOver(*names, temporary, name);
    if (!result.ok()) {
        removeQuietly(*names, {temporary}); // on a new connection if the old one broke
        // Should that have failed too, the next upload of the name tries again.
        m_leftovers[leftoversKey(*names)] << temporary;
    }
    return result;
}

FtpResult CurlFtpClient::download(const QString &folder, const QString &name, const QString &localFile,
                                  qint64 maxBytes)
{
    if (!m_session)
        return notOpen();
    const auto names = folderNames(folder);
    if (!names)
        return badName(folder);
    if (!isPlainName(name))
        return badName(name);
    // Written beside the file under a name no picture key matches (the
    // strips and our look-ups take key + ".*"), then renamed over it.
    const QFileInfo place(localFile);
    QFile target(place.dir().filePath(temporaryNameFor(place.fileName())));
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fault(FtpFault::Failed, u"cannot write %1: %2"_s.arg(localFile, target.errorString()));

    CurlFtpTransfer transfer;
    transfer.sink = &target;
    transfer.limit = std::max<qint64>(maxBytes, 0);
    CurlFtpRequest request(fileUrl(*names, name));
    // Refused before the transfer where the server tells the size (SIZE);
    // the limit on the bytes received catches the others.
    request.maxFileSize = transfer.limit;
    const FtpResult result = m_session->outcome(m_session->perform(request, transfer), transfer);
    target.close();
    if (!result.ok() || target.error() != QFileDevice::NoError) {
        const QString why = target.errorString();
        target.remove(); // localFile stays as it was
        return result.ok() ? fault(FtpFault::Failed, u"cannot write %1: %2"_s.arg(localFile, why)) : result;
    }
    if (const QString why = renameOverTarget(target.fileName(), localFile); !why.isEmpty())
        return fault(FtpFault::Failed, u"cannot write %1: %2"_s.arg(localFile, why));
    return {};
}
