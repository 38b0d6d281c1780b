/*
 * Runs the Python FTP script as a child process on a temporary folder. start() turns the options
 * into command-line flags, sends the server's stderr to a log file, and reads the port from the
 * server's first stdout line. login(), diskPath() and log() then point clients and tests at that
 * server, and stop() (also run by the destructor) ends it. The availability checks are computed
 * once per process. makeCertificates() runs openssl in three steps and joins the certificate and
 * key into one PEM file.
 */
#include "ftpserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef FTPSERVER_SCRIPT
#error "FTPSERVER_SCRIPT must name tests/support/ftpserver.py"
#endif

using namespace Qt::StringLiterals;

namespace {

// Runs program with arguments in folder; "" when it ended well, else why.
QString run(const QString &program, const QStringList &arguments, const QString &folder = {})
{
    // Merged channels put stderr into readAll(), so the failure text carries openssl's or Python's
    // own message. Returns "" only when the program ended normally with exit code 0 within 20 s.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return program + u' ' + arguments.join(u' ') + u" failed: "_s +
               QString::fromLocal8Bit(process.readAll()).trimmed() + process.errorString();
    return {};
}

// The executable check comes first so that a missing interpreter gets its own message. Then
// `python -c "import module"` decides, and "" means the import worked.
QString pythonCannotImport(const char *module)
{
    if (!QFileInfo(QString::fromLatin1(LoopbackFtpServer::Python)).isExecutable())
        return u"no %1; scripts/setup installs python3-pyftpdlib"_s.arg(
            QLatin1StringView(LoopbackFtpServer::Python));
    if (!run(QString::fromLatin1(LoopbackFtpServer::Python),
             {u"-c"_s, u"import "_s + QLatin1StringView(module)})
             .isEmpty())
        return u"%1 cannot import %2; scripts/setup installs python3-pyftpdlib and python3-openssl"_s.arg(
            QLatin1StringView(LoopbackFtpServer::Python), QLatin1StringView(module));
    return {};
}

} // namespace

LoopbackFtpServer::LoopbackFtpServer(Options options) : m_options(std::move(options)) {}

LoopbackFtpServer::~LoopbackFtpServer()
{
    stop();
}

QString LoopbackFtpServer::unavailableReason()
{
    // Function-local static: the check runs once per test process, and every later call returns
    // that first answer.
    static const QString reason = pythonCannotImport("pyftpdlib");
    return reason;
}

QString LoopbackFtpServer::tlsUnavailableReason()
{
    // The plain-server reason comes first, then openssl, then the OpenSSL module, so the message
    // names the first missing piece.
    static const QString reason = [] {
        if (const QString plain = unavailableReason(); !plain.isEmpty())
            return plain;
        if (!QFileInfo(QString::fromLatin1(OpenSsl)).isExecutable())
            return u"no %1 to make test certificates with"_s.arg(QLatin1StringView(OpenSsl));
        return pythonCannotImport("OpenSSL");
    }();
    return reason;
}

bool LoopbackFtpServer::makeCertificates(const QString &folder, const QString &altNames, QString *error)
{
    const QString openssl = QString::fromLatin1(OpenSsl);
    // Elliptic-curve keys: made in a few milliseconds where RSA takes long.
    const QStringList newKey = {u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s,
                                u"-nodes"_s};
    // Written before the openssl steps because the signing step reads it through -extfile. All
    // three steps run with folder as their working directory, so their relative file names resolve
    // there.
    QFile extensions(folder + u"/server.ext"_s);
    if (!extensions.open(QIODevice::WriteOnly) ||
        extensions.write("subjectAltName=" + altNames.toLatin1() + "\n") <= 0) {
        *error = u"cannot write "_s + extensions.fileName();
        return false;
    }
    extensions.close();
    // The order matters: a self-signed CA first, then the server key and request, then the CA
    // signs that request with the alternative names. Both certificates are valid for 2 days.
    const QList<QStringList> steps = {
        QStringList{u"req"_s, u"-x509"_s} + newKey +
            QStringList{u"-keyout"_s, u"ca.key"_s, u"-out"_s, u"ca.pem"_s, u"-days"_s, u"2"_s, u"-subj"_s,
                        u"/CN=Test pictures CA"_s},
        QStringList{u"req"_s} + newKey +
            QStringList{u"-keyout"_s, u"server.key"_s, u"-out"_s, u"server.csr"_s, u"-subj"_s,
                        u"/CN=test server"_s},
        {u"x509"_s, u"-req"_s, u"-in"_s, u"server.csr"_s, u"-CA"_s, u"ca.pem"_s, u"-CAkey"_s, u"ca.key"_s,
         u"-set_serial"_s, u"2"_s, u"-days"_s, u"2"_s, u"-extfile"_s, u"server.ext"_s, u"-out"_s,
         u"server.crt"_s},
    };
    for (const QStringList &step : steps) {
        if (const QString failed = run(openssl, step, folder); !failed.isEmpty()) {
            *error = failed;
            return false;
        }
    }
    QFile certificate(folder + u"/server.crt"_s);
    QFile key(folder + u"/server.key"_s);
    QFile both(folder + u"/server.pem"_s);
    // server.pem holds the certificate followed by the key, the single file that
    // Options::certificate takes.
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly) ||
        !both.open(QIODevice::WriteOnly) || both.write(certificate.readAll() + key.readAll()) <= 0) {
        *error = u"cannot write "_s + both.fileName();
        return false;
    }
    return true;
}

bool LoopbackFtpServer::start()
{
    // The server serves only the "root" subfolder; server.log sits beside it, out of the clients'
    // reach.
    if (!m_dir.isValid() || !QDir().mkpath(m_dir.filePath(u"root"_s))) {
        m_error = u"no temporary folder: "_s + m_dir.errorString();
        return false;
    }
    QStringList arguments = {QStringLiteral(FTPSERVER_SCRIPT),
                             u"--root"_s,
                             m_dir.filePath(u"root"_s),
                             u"--user"_s,
                             m_options.user,
                             u"--password"_s,
                             m_options.password,
                             u"--perm"_s,
                             m_options.permissions};
    // Each optional flag is appended only when it differs from its default, so a zero or empty
    // option leaves the script's default behaviour.
    if (!m_options.certificate.isEmpty())
        arguments << u"--cert"_s << m_options.certificate;
    if (m_options.finalReplyDelay > 0)
        arguments << u"--delay-final"_s << QString::number(m_options.finalReplyDelay);
    if (m_options.cutAfterBytes > 0)
        arguments << u"--cut-after"_s << QString::number(m_options.cutAfterBytes);
    if (m_options.fileSizeLimit > 0)
        arguments << u"--file-size-limit"_s << QString::number(m_options.fileSizeLimit);
    for (const QString &command : m_options.missingCommands)
        arguments << u"--without"_s << command;
    if (!m_options.renameReplaces)
        arguments << u"--rename-keeps-target"_s;
    if (m_options.storedShortBy > 0)
        arguments << u"--store-short"_s << QString::number(m_options.storedShortBy);

    // The log goes to a file: a pipe nobody reads while a test waits in a
    // blocking client call would fill up and stall the server.
    m_process.setStandardErrorFile(m_dir.filePath(u"server.log"_s));
    m_process.start(QString::fromLatin1(Python), arguments);
    if (!m_process.waitForStarted(5000)) {
        m_error = u"the FTP server did not start: "_s + m_process.errorString();
        return false;
    }
    // The loop reads until the first newline arrives, the process ends, or 15 s pass. The wait is
    // at least 1 ms because remainingTime() gives 0 once expired, and -1 would mean waiting
    // forever.
    const QDeadlineTimer deadline(15000);
    QByteArray said;
    while (!said.contains('\n') && m_process.state() == QProcess::Running && !deadline.hasExpired()) {
        m_process.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
        said += m_process.readAllStandardOutput();
    }
    // For example, "PORT 40123\n" gives mid(5) = "40123\n", which trims to 40123. Any other first
    // line leaves m_port at 0.
    if (said.startsWith("PORT "))
        m_port = said.mid(5).trimmed().toInt();
    if (m_port <= 0) {
        // The error keeps the last 4000 characters of the log, and stop() ends the half-started
        // process.
        m_error = u"the FTP server did not report its port:\n"_s + log().right(4000);
        stop();
        return false;
    }
    return true;
}

void LoopbackFtpServer::stop()
{
    // Returns at once when no process runs, so the destructor after an explicit stop() does
    // nothing.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate(); // SIGTERM to its process id; Python ends at once
    // Allows a 3 s grace after SIGTERM, then SIGKILL with 2 s more to reap.
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

FtpServer LoopbackFtpServer::login() const
{
    // Before a successful start() the port here is 0.
    return FtpServer{u"127.0.0.1"_s, m_port, m_options.user, m_options.password, {}};
}

QString LoopbackFtpServer::diskPath(const QString &serverPath) const
{
    // serverPath is appended as is, so it must begin with "/": "/a/b.jpg" gives <temporary
    // folder>/root/a/b.jpg.
    return m_dir.filePath(u"root"_s) + serverPath;
}

QString LoopbackFtpServer::log() const
{
    QFile file(m_dir.filePath(u"server.log"_s));
    // Returns "" when the log cannot be opened, such as before start() created it.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
