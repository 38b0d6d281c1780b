#pragma once

#include "core/pictures/ftpclient.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// How a LoopbackFtpServer behaves.
struct LoopbackFtpOptions
{
    QString user = QStringLiteral("pictures");
    QString password = QStringLiteral("Fleur 7#%");
    QString permissions = QStringLiteral("elradfmwMT"); // pyftpdlib's letters
    QString certificate = {};                           // PEM with chain and key: TLS on
    double finalReplyDelay = 0;                         // seconds the 226 that ends an upload waits
    qint64 cutAfterBytes = 0;                           // the session drops once an upload sent this much
    qint64 fileSizeLimit = 0;                           // no file grows past this, as on a full disk
    QStringList missingCommands = {};                   // answered "500 Command not understood"
    bool renameReplaces = true;                         // RNTO onto an existing file replaces it
    qint64 storedShortBy = 0; // each upload, once accepted, loses this many bytes at its end
};

// A pyftpdlib server on 127.0.0.1 for tests and benchmarks, run by
// tests/support/ftpserver.py under Debian's /usr/bin/python3 (the python3 on
// PATH may not see python3-pyftpdlib). Its files live in a temporary folder;
// it listens on a free port it reports itself, and ends by its process id.
class LoopbackFtpServer final
{
    Q_DISABLE_COPY_MOVE(LoopbackFtpServer)

public:
    static constexpr const char *Python = "/usr/bin/python3";
    static constexpr const char *OpenSsl = "/usr/bin/openssl";

    using Options = LoopbackFtpOptions;

    explicit LoopbackFtpServer(Options options = Options());
    ~LoopbackFtpServer();

    // Why no server can run here, for a QSKIP; "" when one can.
    static QString unavailableReason();
    // The same for a TLS server with certificates made by makeCertificates.
    static QString tlsUnavailableReason();

    // A test CA and a server certificate it signed, for the given subject
    // alternative names ("IP:127.0.0.1,DNS:localhost"), made with openssl in
    // folder: "ca.pem" to trust, "server.pem" (certificate and key) for the
    // server. False with error otherwise.
    static bool makeCertificates(const QString &folder, const QString &altNames, QString *error);

    bool start();
    void stop();

    int port() const { return m_port; }
    // The login for the client: 127.0.0.1, the port, the user and password.
    FtpServer login() const;
    // The file or folder on disk behind a server path such as "/a/b.jpg".
    QString diskPath(const QString &serverPath) const;
    QString errorString() const { return m_error; }
    // What the server logged so far: "received CMD" for every command that
    // reached it (its name only), and pyftpdlib's own lines.
    QString log() const;

private:
    Options m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};
