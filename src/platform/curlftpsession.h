#pragma once

#include "core/pictures/ftpclient.h"

#include <QByteArray>
#include <QList>

class QIODevice;
// The same declaration as curl.h, so users of this header need not pull in
// the library header.
typedef void CURL;

// How long the client waits before it gives up on a server.
struct CurlFtpTimeouts
{
    // Resolving, connecting, the greeting, TLS and the login together. A
    // server that refuses a login often holds its answer back a few seconds
    // on purpose (pyftpdlib 3 s, others up to 5), and that must read as a
    // refused login, not as a dead server.
    int connectMs = 10000;
    // Any one reply on the control connection, including the final one a
    // server sends after it has stored an upload (it may still be writing or
    // scanning the file then).
    int replySeconds = 10;
    // A data transfer that moves no byte for this long has stalled.
    int stallSeconds = 10;
};

// One request to the server: a URL, and what to do there.
struct CurlFtpRequest
{
    explicit CurlFtpRequest(QByteArray url, bool nobody = false) : url(std::move(url)), nobody(nobody) {}

    QByteArray url;
    bool nobody;                       // no transfer: only the CWD, or SIZE for a file
    bool upload = false;               // STOR from the transfer's source
    const char *listCommand = nullptr; // in place of LIST
    QList<QByteArray> quote;           // commands before the transfer; "*" first: may fail
    qint64 maxFileSize = -1;           // refused before RETR where the server tells the size
};

// What one request moves, and what the server said on the way.
struct CurlFtpTransfer
{
    // Received bytes go to one of these, up to limit.
    QIODevice *sink = nullptr;
    QByteArray *buffer = nullptr;
    qint64 limit = -1;
    qint64 received = 0;
    bool overLimit = false;
    bool sinkFailed = false;

    // Sent bytes come from here, total of them, read as much as curl takes,
    // with progress for each full block of sent bytes.
    QIODevice *source = nullptr;
    qint64 total = 0;
    qint64 sent = 0;
    qint64 block = 1;
    const FtpClient::Progress *progress = nullptr;
    bool sourceFailed = false;

    QByteArray lastReply; // the server's last reply line
};

// A libcurl easy handle for one server and login, with the options every
// request shares: passive data connections, TLS where the server offers it
// with the certificate verified, the time-outs, no signals. curl keeps the
// control connection between requests, and connects and logs in again where
// the server has dropped it.
class CurlFtpSession final
{
    Q_DISABLE_COPY_MOVE(CurlFtpSession)

public:
    enum class Phase
    {
        Login,
        Work
    };

    // isValid() tells whether the library gave a handle. systemCaFile: the
    // system's trusted certificate authorities, used where the server names
    // no CA file of its own; "" leaves it to libcurl.
    CurlFtpSession(const FtpServer &server, const QByteArray &origin, const CurlFtpTimeouts &timeouts,
                   const QByteArray &systemCaFile);
    // Sends QUIT on the connection, if one is open.
    ~CurlFtpSession();

    bool isValid() const { return m_curl != nullptr; }
    // "ftp://host:port"
    const QByteArray &origin() const { return m_origin; }

    // Runs the request; the CURLcode.
    int perform(const CurlFtpRequest &request, CurlFtpTransfer &transfer);
    // The last request's reply code, and its size from SIZE (-1: not told).
    long replyCode() const;
    qint64 announcedSize() const;

    // libcurl's own place for the system's certificate authorities; "" where
    // it was built without one.
    static QByteArray libraryCaFile();

    // What a request's code means to the callers, in words without the
    // password.
    FtpResult outcome(int code, const CurlFtpTransfer &transfer, Phase phase = Phase::Work) const;
    // The text, or "" where it holds the password (a server's reply might
    // echo it).
    QString withoutPassword(const QString &text) const;

private:
    CURL *m_curl = nullptr;
    QByteArray m_origin;
    QByteArray m_user;
    QByteArray m_password;
    QByteArray m_caFile;       // the server's own, or ""
    QByteArray m_systemCaFile; // where m_caFile is ""
    CurlFtpTimeouts m_timeouts;
    QByteArray m_errorBuffer; // curl's words for the last failure
};
