#include "sambaserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QStringList GuestShares = {u"PelkoData"_s, u"RuskoData"_s};
const QString LoginShare = u"LoginData"_s;

// A port nobody listens on now. Another program could take it before smbd
// binds it; start() then fails with smbd's log, which says so.
int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Whether a process of the group still runs; ended ones that nobody has
// reaped yet do not count.
bool processesAliveInGroup(pid_t group)
{
    const QStringList pids = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        if (!pid.front().isDigit())
            continue;
        QFile stat(u"/proc/"_s + pid + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp ..."; the name may hold spaces.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toInt() == group && fields[0] != "Z")
            return true;
    }
    return false;
}

} // namespace

SambaServer::SambaServer() = default;

SambaServer::~SambaServer()
{
    stop();
}

QString SambaServer::unavailableReason()
{
    if (!QFileInfo(QString::fromLatin1(SmbdProgram)).isExecutable())
        return u"smbd is not installed (%1); scripts/setup installs samba"_s.arg(
            QLatin1StringView(SmbdProgram));
    if (::geteuid() != 0)
        return u"a private smbd must run as root: one of an ordinary user refuses guest writes"_s;
    return {};
}

QString SambaServer::shareFolder(const QString &share) const
{
    return path(u"shares/"_s + share);
}

bool SambaServer::writeConfig()
{
    if (!m_dir.isValid()) {
        m_error = u"no temporary folder: "_s + m_dir.errorString();
        return false;
    }
    QStringList folders = {u"private"_s, u"lock"_s,    u"state"_s,    u"cache"_s,
                           u"pid"_s,     u"ncalrpc"_s, u"winbindd"_s, u"log"_s};
    for (const QString &share : GuestShares + QStringList{LoginShare})
        folders.append(u"shares/"_s + share);
    for (const QString &folder : folders) {
        if (!QDir().mkpath(path(folder))) {
            m_error = u"cannot create "_s + path(folder);
            return false;
        }
    }

    // Everything smbd keeps is under the temporary folder; no NetBIOS, no
    // printers, no RPC helpers and no user shares, so it starts no other
    // daemon and reads nothing of the machine's own Samba.
    QString text = u"[global]\n"_s;
    const auto set = [&text](const QString &key, const QString &value) {
        text += u"    "_s + key + u" = "_s + value + u'\n';
    };
    set(u"server role"_s, u"standalone server"_s);
    set(u"interfaces"_s, u"127.0.0.1"_s);
    set(u"bind interfaces only"_s, u"yes"_s);
    set(u"smb ports"_s, QString::number(m_port));
    set(u"disable netbios"_s, u"yes"_s);
    set(u"workgroup"_s, u"WORKGROUP"_s);
    set(u"map to guest"_s, u"Bad User"_s);
    set(u"guest account"_s, u"nobody"_s);
    set(u"passdb backend"_s, u"tdbsam:"_s + path(u"private/passdb.tdb"_s));
    set(u"private dir"_s, path(u"private"_s));
    set(u"lock directory"_s, path(u"lock"_s));
    set(u"state directory"_s, path(u"state"_s));
    set(u"cache directory"_s, path(u"cache"_s));
    set(u"pid directory"_s, path(u"pid"_s));
    set(u"ncalrpc dir"_s, path(u"ncalrpc"_s));
    set(u"winbindd socket directory"_s, path(u"winbindd"_s));
    set(u"usershare path"_s, {});
    set(u"load printers"_s, u"no"_s);
    set(u"printing"_s, u"bsd"_s);
    set(u"printcap name"_s, u"/dev/null"_s);
    set(u"disable spoolss"_s, u"yes"_s);
    set(u"rpc start on demand helpers"_s, u"no"_s);
    set(u"log level"_s, u"1"_s);
    for (const QString &share : GuestShares) {
        text += u'[' + share + u"]\n"_s;
        set(u"path"_s, shareFolder(share));
        set(u"guest ok"_s, u"yes"_s);
        set(u"read only"_s, u"no"_s);
        set(u"force user"_s, u"root"_s);
    }
    text += u'[' + LoginShare + u"]\n"_s;
    set(u"path"_s, shareFolder(LoginShare));
    set(u"guest ok"_s, u"no"_s);
    // With no login user yet, a name no account has: nobody gets in.
    set(u"valid users"_s, m_loginUser.isEmpty() ? u"no-such-user-here"_s : m_loginUser);
    set(u"read only"_s, u"no"_s);
    set(u"force user"_s, u"root"_s);

    QFile file(path(u"smb.conf"_s));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.toUtf8()) != text.toUtf8().size()) {
        m_error = u"cannot write "_s + file.fileName();
        return false;
    }
    return true;
}

bool SambaServer::addLoginUser(const QString &unixUser, const QString &password)
{
    m_loginUser = unixUser;
    // smb.conf refuses port 0; start() picks the port it listens on anew.
    m_port = freePort();
    if (!writeConfig())
        return false;
    QProcess smbpasswd;
    smbpasswd.setProcessChannelMode(QProcess::MergedChannels);
    smbpasswd.start(QString::fromLatin1(SmbpasswdProgram),
                    {u"-c"_s, path(u"smb.conf"_s), u"-a"_s, u"-s"_s, unixUser});
    const QByteArray twice = (password + u'\n' + password + u'\n').toUtf8();
    smbpasswd.write(twice);
    smbpasswd.closeWriteChannel();
    if (!smbpasswd.waitForFinished(10000) || smbpasswd.exitStatus() != QProcess::NormalExit ||
        smbpasswd.exitCode() != 0) {
        m_error = u"smbpasswd failed: "_s + QString::fromLocal8Bit(smbpasswd.readAll());
        return false;
    }
    return true;
}

bool SambaServer::start()
{
    m_port = freePort();
    if (m_port == 0) {
        m_error = u"no free port"_s;
        return false;
    }
    if (!writeConfig())
        return false;

    m_smbd.setProgram(QString::fromLatin1(SmbdProgram));
    // Without --no-process-group smbd makes a process group of its own; with
    // it, smbd's SIGTERM to its group on the way out would reach the test.
    m_smbd.setArguments(
        {u"--foreground"_s, u"--configfile="_s + path(u"smb.conf"_s), u"-l"_s, path(u"log"_s)});
    m_smbd.setProcessChannelMode(QProcess::MergedChannels);
    m_smbd.setStandardOutputFile(path(u"log/output"_s));
    const qint64 limit = m_fileSizeLimit;
    m_smbd.setChildProcessModifier([limit] {
        if (limit <= 0)
            return;
        // Past the limit a write fails with EFBIG instead of the default
        // SIGXFSZ ending the smbd that serves the test.
        const rlimit size = {rlim_t(limit), rlim_t(limit)};
        ::setrlimit(RLIMIT_FSIZE, &size);
        std::signal(SIGXFSZ, SIG_IGN);
    });
    m_smbd.start();
    if (!m_smbd.waitForStarted(5000)) {
        m_error = u"smbd did not start: "_s + m_smbd.errorString();
        return false;
    }
    return waitUntilListening();
}

bool SambaServer::waitUntilListening()
{
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (m_smbd.state() == QProcess::NotRunning) {
            m_error = u"smbd ended at start:\n"_s + logTail();
            return false;
        }
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (socket.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    m_error = u"smbd did not listen within 15 s:\n"_s + logTail();
    stop();
    return false;
}

void SambaServer::stop()
{
    if (m_smbd.state() == QProcess::NotRunning)
        return;
    const pid_t group = pid_t(m_smbd.processId());
    m_smbd.terminate();
    if (!m_smbd.waitForFinished(5000)) {
        m_smbd.kill();
        m_smbd.waitForFinished(2000);
    }
    // smbd made a process group of its own (its id is smbd's), and its
    // helpers and client processes end a moment after it. Waited for, so
    // nothing of this server still runs when the next one starts or the
    // folder is removed.
    const QDeadlineTimer deadline(3000);
    while (processesAliveInGroup(group) && !deadline.hasExpired())
        QThread::msleep(20);
    if (processesAliveInGroup(group))
        ::kill(-group, SIGKILL);
}

QString SambaServer::logTail() const
{
    QString tail;
    for (const QString &name : {u"output"_s, u"log.smbd"_s}) {
        QFile file(path(u"log/"_s + name));
        if (file.open(QIODevice::ReadOnly))
            tail += QString::fromLocal8Bit(file.readAll().right(2000));
    }
    return tail;
}

QStringList SambaServer::openShareFiles() const
{
    QProcess smbstatus;
    smbstatus.start(QString::fromLatin1(SmbstatusProgram),
                    {u"-s"_s, path(u"smb.conf"_s), u"-L"_s, u"--json"_s});
    if (!smbstatus.waitForFinished(10000) || smbstatus.exitCode() != 0)
        return {u"smbstatus failed: "_s + QString::fromLocal8Bit(smbstatus.readAllStandardError())};
    const QJsonObject status = QJsonDocument::fromJson(smbstatus.readAllStandardOutput()).object();
    return status.value(u"open_files"_s).toObject().keys();
}
