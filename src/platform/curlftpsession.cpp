/*
 * Runs FTP requests on one libcurl easy handle kept by CurlFtpSession. perform() resets the handle
 * to the options every request shares, points curl's callbacks at the caller's CurlFtpTransfer,
 * and runs the request. The callbacks fill that transfer with received bytes, feed it bytes from
 * its source, and keep the server's last reply line. Afterwards outcome() turns the CURLcode and
 * the transfer's flags into an FtpResult whose words never hold the password. replyCode() and
 * announcedSize() read what curl recorded for the latest perform().
 */
#include "curlftpsession.h"

#include <curl/curl.h>

#include <QFile>
#include <QIODevice>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

FtpResult fault(FtpFault kind, const QString &detail)
{
    return FtpResult{kind, detail};
}

// curl's write callback. Returning anything but size * count makes curl stop with
// CURLE_WRITE_ERROR, which outcome() splits by overLimit or sinkFailed. The limit is checked
// before counting: with limit 1000 and 900 received, a 200-byte chunk is refused whole and
// received stays 900. A negative limit means none; buffer wins over sink, and with neither the
// bytes are only counted.
size_t receiveBytes(char *data, size_t size, size_t count, void *self)
{
    auto *t = static_cast<CurlFtpTransfer *>(self);
    const qint64 bytes = qint64(size * count);
    if (t->limit >= 0 && t->received + bytes > t->limit) {
        t->overLimit = true;
        return 0;
    }
    t->received += bytes;
    if (t->buffer) {
        t->buffer->append(data, bytes);
    } else if (t->sink && t->sink->write(data, bytes) != bytes) {
        t->sinkFailed = true;
        return 0;
    }
    return size * count;
}

// curl's read callback. Returning 0 tells curl the upload is complete, which happens once total
// bytes have gone out.
size_t sendBlock(char *data, size_t size, size_t count, void *self)
{
    auto *t = static_cast<CurlFtpTransfer *>(self);
    if (t->sent >= t->total)
        return 0;
    // As much as curl takes at once: a read per block costs a poll and a
    // send per block, which is most of an upload's time.
    const qint64 want = std::min(qint64(size * count), t->total - t->sent);
    const qint64 got = t->source->read(data, want);
    if (got <= 0) {
        t->sourceFailed = true; // shorter than when the upload began
        // Makes curl end with CURLE_ABORTED_BY_CALLBACK, which outcome() reports through
        // sourceFailed.
        return CURL_READFUNC_ABORT;
    }
    const qint64 before = t->sent;
    t->sent += got;
    // Still one report per full block, in order, as if handed over singly.
    if (t->progress && *t->progress) {
        // With block 4096, before 3000 and got 10000, sent becomes 13000 and b runs 1 to 3,
        // reporting 4096, 8192 and 12288; the partial block after 12288 gets no report here. block
        // must stay positive or this divides by zero.
        for (qint64 b = before / t->block + 1; b <= t->sent / t->block; ++b)
            (*t->progress)(b * t->block, t->total);
    }
    return size_t(got);
}

size_t replyLine(char *data, size_t size, size_t count, void *self)
{
    // For FTP curl hands over the server's reply lines, and a few header
    // lines of its own making; only the replies ("250 ...") are kept.
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    // Three leading digits and at least one more character mark a server reply; each such line
    // replaces the previous one, cut to 200 bytes. The full length is always returned, so no
    // header line ever stops the transfer.
    if (line.size() >= 4 &&
        std::all_of(line.begin(), line.begin() + 3, [](char c) { return c >= '0' && c <= '9'; }))
        static_cast<CurlFtpTransfer *>(self)->lastReply = line.left(200);
    return size * count;
}

} // namespace

// curl_easy_init may give null, which isValid() reports. The server's CA file is turned into the
// local file-name encoding curl expects, and the error buffer gets the CURL_ERROR_SIZE bytes curl
// requires of it.
CurlFtpSession::CurlFtpSession(const FtpServer &server, const QByteArray &origin,
                               const CurlFtpTimeouts &timeouts, const QByteArray &systemCaFile)
    : m_curl(curl_easy_init()), m_origin(origin), m_user(server.user.toUtf8()),
      m_password(server.password.toUtf8()), m_caFile(QFile::encodeName(server.caFile)),
      m_systemCaFile(systemCaFile), m_timeouts(timeouts), m_errorBuffer(CURL_ERROR_SIZE, '\0')
{
}

// A throwaway handle asks curl for the CA path it was built with; an older libcurl, or a build
// without one, leaves the result empty.
QByteArray CurlFtpSession::libraryCaFile()
{
    QByteArray path;
#if LIBCURL_VERSION_NUM >= 0x075400 // CURLINFO_CAINFO came with 7.84
    if (CURL *curl = curl_easy_init()) {
        char *built = nullptr;
        if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &built) == CURLE_OK && built)
            path = built;
        curl_easy_cleanup(curl);
    }
#endif
    return path;
}

CurlFtpSession::~CurlFtpSession()
{
    if (m_curl)
        curl_easy_cleanup(m_curl);
    // Overwrites this copy of the password before its memory is freed.
    m_password.fill('\0');
}

int CurlFtpSession::perform(const CurlFtpRequest &request, CurlFtpTransfer &transfer)
{
    CURL *curl = m_curl;
    // Back to no options at all: the connection, and curl's memory of the
    // folder it is in, stay.
    curl_easy_reset(curl);
    // Cleared so a message left by an earlier failure cannot be read as this request's.
    m_errorBuffer.fill('\0');
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_errorBuffer.data());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Only ftp URLs are followed, whatever scheme a URL names.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_URL, request.url.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, m_user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, m_password.constData());
    // TRY uses TLS where the server agrees and plain FTP otherwise; with peer and host
    // verification on, a bad certificate ends the request with CURLE_PEER_FAILED_VERIFICATION
    // instead of falling back.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // The server's own CA file wins; with both empty, curl's built-in default applies.
    const QByteArray &authorities = m_caFile.isEmpty() ? m_systemCaFile : m_caFile;
    if (!authorities.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, authorities.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_timeouts.connectMs));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(m_timeouts.replySeconds));
    // Under one byte a second for stallSeconds, curl aborts with CURLE_OPERATION_TIMEDOUT.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(m_timeouts.stallSeconds));
    // Passive (no CURLOPT_FTPPORT), to the address of the control connection
    // whatever address the server names: one behind NAT names its inside one.
    curl_easy_setopt(curl, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    // One CWD to the whole absolute folder instead of one per name.
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &replyLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &receiveBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);

    if (request.nobody)
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    if (request.upload) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &sendBlock);
        curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
        // curl sends exactly total bytes; sendBlock returns 0 once they are out.
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(transfer.total));
    }
    if (request.listCommand)
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.listCommand);
    // Only a positive maximum is set; a larger announced size yields CURLE_FILESIZE_EXCEEDED,
    // reported as TooLarge.
    if (request.maxFileSize > 0)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxFileSize));
    // The quote list lives only for this perform(): the next call's reset drops curl's pointer to
    // it, so it is freed right after.
    curl_slist *quote = nullptr;
    for (const QByteArray &command : request.quote)
        quote = curl_slist_append(quote, command.constData());
    if (quote)
        curl_easy_setopt(curl, CURLOPT_QUOTE, quote);

    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(quote);
    // Handed back as int so the header needs no curl.h; outcome() casts it back.
    return code;
}

long CurlFtpSession::replyCode() const
{
    long reply = 0;
    // Stays 0 where no reply was recorded.
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &reply);
    return reply;
}

qint64 CurlFtpSession::announcedSize() const
{
    // Stays -1 where curl learned no size.
    curl_off_t size = -1;
    curl_easy_getinfo(m_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    return size;
}

QString CurlFtpSession::withoutPassword(const QString &text) const
{
    // Compares UTF-8 bytes; an empty password never blanks any text.
    if (!m_password.isEmpty() && text.toUtf8().contains(m_password))
        return {};
    return text;
}

FtpResult CurlFtpSession::outcome(int result, const CurlFtpTransfer &transfer, Phase phase) const
{
    const auto code = CURLcode(result);
    if (code == CURLE_OK)
        return {};
    // Both texts pass withoutPassword, since a server reply or curl's message may quote what was
    // sent.
    const QString curlSays = withoutPassword(QString::fromUtf8(m_errorBuffer.constData()).trimmed());
    const QString serverSays = withoutPassword(QString::fromUtf8(transfer.lastReply));
    const auto said = [](const QString &what, const QString &why) {
        return why.isEmpty() ? what : what + u": "_s + why;
    };

    switch (code) {
    case CURLE_LOGIN_DENIED:
        return fault(FtpFault::LoginRefused,
                     said(u"the server refused the user name or password"_s, serverSays));
    case CURLE_PEER_FAILED_VERIFICATION:
        return fault(FtpFault::UntrustedCertificate,
                     said(u"the server's certificate is not trusted"_s, curlSays));
    case CURLE_SSL_CACERT_BADFILE: {
        // curl meets this once the server has agreed to TLS, before the
        // login: nothing was sent, and without authorities to check against
        // no server can be trusted, so it is never used in plain text either.
        // A minimal system without its certificates package ends here.
        const QString checked = u"the server's certificate cannot be checked: "_s;
        QString why;
        if (!m_caFile.isEmpty())
            why = u"cannot read the certificate authorities in "_s + QFile::decodeName(m_caFile);
        else if (!m_systemCaFile.isEmpty())
            why = u"this computer's trusted certificate authorities cannot be read ("_s +
                  QFile::decodeName(m_systemCaFile) + u')';
        else
            why = u"this computer has no trusted certificate authorities"_s;
        FtpResult result = fault(FtpFault::UntrustedCertificate, checked + why);
        result.trustStoreUnreadable = true;
        return result;
    }
    case CURLE_COULDNT_RESOLVE_HOST:
        return fault(FtpFault::NoConnection, said(u"no such server"_s, curlSays));
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
        return fault(FtpFault::NoConnection, said(u"no answer from the server"_s, curlSays));
    // curl gives this when the CWD into the folder is refused, so a missing folder reads as
    // NotFound.
    case CURLE_REMOTE_ACCESS_DENIED: // the CWD failed
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return fault(FtpFault::NotFound, said(u"not found on the server"_s, serverSays));
    case CURLE_FTP_COULDNT_RETR_FILE:
        // Only a 550 reply means the file is missing; any other refused RETR falls through to the
        // general failure.
        if (replyCode() == 550)
            return fault(FtpFault::NotFound, said(u"not found on the server"_s, serverSays));
        break;
    case CURLE_FILESIZE_EXCEEDED:
        return fault(FtpFault::TooLarge, u"the file is larger than %1 bytes"_s.arg(transfer.limit));
    case CURLE_WRITE_ERROR:
        // overLimit is checked first: receiveBytes refuses the chunk before touching the sink, so
        // only one of the two flags is ever set for a chunk.
        if (transfer.overLimit)
            return fault(FtpFault::TooLarge, u"more than %1 bytes"_s.arg(transfer.limit));
        if (transfer.sinkFailed)
            return fault(FtpFault::Failed,
                         said(u"cannot write the local file"_s, transfer.sink->errorString()));
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        if (transfer.sourceFailed)
            return fault(FtpFault::Failed, said(u"the local file could not be read to its end"_s,
                                                transfer.source->errorString()));
        break;
    case CURLE_UPLOAD_FAILED:
        return fault(FtpFault::Failed, said(u"the server refused the file"_s, serverSays));
    default:
        break;
    }
    // curl's own message is preferred; without one, the code's fixed library text stands in. A
    // failure in the Login phase is reported as no connection, whatever its code.
    const QString why = curlSays.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : curlSays;
    // Whatever breaks before the login is through leaves no usable connection.
    if (phase == Phase::Login)
        return fault(FtpFault::NoConnection, said(u"no connection to the server"_s, why));
    return fault(FtpFault::Failed, said(u"the transfer failed"_s, why));
}
