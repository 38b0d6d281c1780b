// What only the network shares do: logins per host, hosts that never answer
// or refuse the connection, a write the server cuts short, and a client
// library that keeps quiet and ignores the smb.conf files of the machine.
#include "platform/smbshareaccess.h"
#include "support/filebytes.h"
#include "support/missingcomponent.h"
#include "support/sambaserver.h"
#include "support/sharefaultnames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testfiles::fileBytes;
using testfiles::writeBytes;

namespace {

// An account every Debian system has; the Samba user needs a Unix account,
// and it must not be the guest account (nobody).
const QString LoginUser = u"daemon"_s;
const QString LoginPassword = u"Strip-Pw 7"_s;

// Sends what the process writes to stdout and stderr into a file until
// finish(), so a test can check that a library printed nothing.
class OutputCapture final
{
    Q_DISABLE_COPY_MOVE(OutputCapture)

public:
    OutputCapture()
    {
        if (!m_file.open())
            return;
        std::fflush(stdout);
        std::fflush(stderr);
        m_savedOut = ::dup(STDOUT_FILENO);
        m_savedErr = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDOUT_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~OutputCapture() { restore(); }

    bool isCapturing() const { return m_savedOut >= 0 && m_savedErr >= 0; }
    QByteArray finish()
    {
        restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void restore()
    {
        if (m_savedOut < 0)
            return;
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(m_savedOut, STDOUT_FILENO);
        ::dup2(m_savedErr, STDERR_FILENO);
        ::close(m_savedOut);
        ::close(m_savedErr);
        m_savedOut = m_savedErr = -1;
    }

    QTemporaryFile m_file;
    int m_savedOut = -1;
    int m_savedErr = -1;
};

// A port on 127.0.0.1 that nothing listens on.
int closedPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace

class TestSmbShareAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void quietAndDeafToMachineConfig();
    void loginPerHost();
    void silentHostIsUnreachableWithinTimeout();
    void closedPortIsUnreachableAtOnce();
    void unknownHostIsUnreachable();
    void writeCutShortKeepsOldFile();

private:
    QTemporaryDir m_home;
    QTemporaryDir m_sources;
    SambaServer m_samba;
};

void TestSmbShareAccess::initTestCase()
{
    if (const QString missing = SambaServer::unavailableReason(); !missing.isEmpty())
        SKIP_MISSING_COMPONENT(missing);
    if (!::getpwnam(LoginUser.toUtf8().constData()))
        SKIP_MISSING_COMPONENT(
            QStringLiteral("the login tests need the account \"daemon\" to make a Samba user of"));
    QVERIFY(m_home.isValid());
    QVERIFY(m_sources.isValid());

    // A user configuration that would break the connections to the server
    // (SMB1 only, which it refuses; encryption, which a guest session cannot
    // set up, and the library then prints to stderr) and the names of files,
    // with a line the library complains about. Written before the first
    // client context exists: the library reads it then.
    QVERIFY(QDir().mkpath(m_home.filePath(u".smb"_s)));
    QVERIFY(writeBytes(m_home.filePath(u".smb/smb.conf"_s), "[global]\n"
                                                            "client min protocol = NT1\n"
                                                            "client max protocol = NT1\n"
                                                            "client smb encrypt = required\n"
                                                            "unix charset = ISO-8859-1\n"
                                                            "log level = 10\n"
                                                            "no such parameter = 1\n"));
    qputenv("HOME", QFile::encodeName(m_home.path()));

    QVERIFY2(m_samba.addLoginUser(LoginUser, LoginPassword), qPrintable(m_samba.errorString()));
    QVERIFY2(m_samba.start(), qPrintable(m_samba.errorString()));
}

// Runs first, so it sees the library start up.
void TestSmbShareAccess::quietAndDeafToMachineConfig()
{
    QVERIFY(writeBytes(m_samba.shareFolder(u"PelkoData"_s) + u"/Pelé.txt"_s, "a"));
    OutputCapture capture;
    QVERIFY(capture.isCapturing());
    ShareListing guest, refused, missing, closed;
    {
        SmbShareAccess access(m_samba.port());
        guest = access.listFolder(u"\\\\127.0.0.1\\PelkoData\\"_s);
        refused = access.listFolder(u"\\\\127.0.0.1\\LoginData\\"_s);
        missing = access.listFolder(u"\\\\127.0.0.1\\PelkoData\\Nothing\\"_s);
        SmbShareAccess nobody(closedPort());
        closed = nobody.listFolder(u"\\\\127.0.0.1\\PelkoData\\"_s);
    }
    const QByteArray printed = capture.finish();

    QCOMPARE(printed, QByteArray());
    QVERIFY2(guest.result.ok(), qPrintable(guest.result.detail));
    QCOMPARE(guest.files, QStringList{u"Pelé.txt"_s});
    QCOMPARE(refused.result.fault, ShareFault::AccessDenied);
    QCOMPARE(missing.result.fault, ShareFault::NotFound);
    QCOMPARE(closed.result.fault, ShareFault::Unreachable);
}

void TestSmbShareAccess::loginPerHost()
{
    const QString folder = m_samba.shareFolder(u"LoginData"_s);
    QVERIFY(writeBytes(folder + u"/secret.txt"_s, "secret"));
    const QString source = m_sources.filePath(u"source.bin"_s);
    QVERIFY(writeBytes(source, "copied"));
    SmbShareAccess access(m_samba.port());
    // Two names of the one server: a login is set per name, as it would be
    // for two strip PCs.
    const QString byName = u"\\\\localhost\\LoginData\\"_s;
    const QString byAddress = u"\\\\127.0.0.1\\LoginData\\"_s;

    QCOMPARE(access.listFolder(byName).result.fault, ShareFault::AccessDenied);
    QCOMPARE(access.readFile(byName + u"secret.txt"_s, 100).result.fault, ShareFault::AccessDenied);
    QCOMPARE(access.copyFileTo(source, byName + u"new.txt"_s, ShareCopy::Replace).fault,
             ShareFault::AccessDenied);

    access.setLogin(u"LOCALHOST"_s, {LoginUser, u"wrong"_s});
    QCOMPARE(access.listFolder(byName).result.fault, ShareFault::AccessDenied);

    access.setLogin(u"LocalHost"_s, {LoginUser, LoginPassword});
    const ShareListing listing = access.listFolder(byName);
    QVERIFY2(listing.result.ok(), qPrintable(listing.result.detail));
    QCOMPARE(listing.files, QStringList{u"secret.txt"_s});
    QCOMPARE(access.readFile(byName + u"secret.txt"_s, 100).bytes, "secret");
    const ShareResult copied = access.copyFileTo(source, byName + u"new.txt"_s, ShareCopy::Replace);
    QVERIFY2(copied.ok(), qPrintable(copied.detail));
    QCOMPARE(fileBytes(folder + u"/new.txt"_s), "copied");
    // The guest shares of that host still open under the login.
    QVERIFY(access.listFolder(u"\\\\localhost\\PelkoData\\"_s).result.ok());
    QCOMPARE(access.listFolder(byAddress).result.fault, ShareFault::AccessDenied);

    access.setLogin(u"localhost"_s, {});
    QCOMPARE(access.listFolder(byName).result.fault, ShareFault::AccessDenied);
    QCOMPARE(m_samba.openShareFiles(), QStringList());
}

void TestSmbShareAccess::silentHostIsUnreachableWithinTimeout()
{
    // Takes connections (the kernel completes them) and never says a word.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    // A short time-out of our own (the library counts whole seconds), far
    // below libsmbclient's 20 s.
    constexpr int kTimeoutMs = 1000;
    constexpr int kLibraryTimeoutMs = 20000;
    SmbShareAccess access(silent.serverPort(), kMaxShareListingEntries, kTimeoutMs);

    QElapsedTimer timer;
    timer.start();
    const ShareListing listing = access.listFolder(u"\\\\127.0.0.1\\PelkoData\\"_s);
    const qint64 elapsed = timer.elapsed();
    qInfo("silent host answered after %lld ms: %s", elapsed, qPrintable(listing.result.detail));
    QCOMPARE(listing.result.fault, ShareFault::Unreachable);
    QCOMPARE(listing.result.detail, qt_error_string(ETIMEDOUT));
    // Ours, not the library's: seconds apart, far beyond what a busy machine adds.
    QCOMPARE_LT(elapsed, kLibraryTimeoutMs / 2);
}

void TestSmbShareAccess::closedPortIsUnreachableAtOnce()
{
    SmbShareAccess access(closedPort());
    QElapsedTimer timer;
    timer.start();
    const ShareRead read = access.readFile(u"\\\\127.0.0.1\\PelkoData\\a.txt"_s, 100);
    const qint64 elapsed = timer.elapsed();
    qInfo("closed port answered after %lld ms: %s", elapsed, qPrintable(read.result.detail));
    QCOMPARE(read.result.fault, ShareFault::Unreachable);
    // Refused at once, not waited out to the time-out.
    QCOMPARE(read.result.detail, qt_error_string(ECONNREFUSED));
}

void TestSmbShareAccess::unknownHostIsUnreachable()
{
    // How long the name lookup takes depends on the machine's DNS and on
    // NetBIOS broadcasts on its network, so only the answer is checked.
    SmbShareAccess access;
    QElapsedTimer timer;
    timer.start();
    const ShareListing listing = access.listFolder(u"\\\\NOSUCHSTRIP\\PelkoData\\"_s);
    qInfo("unknown host answered after %lld ms: %s", timer.elapsed(), qPrintable(listing.result.detail));
    QCOMPARE(listing.result.fault, ShareFault::Unreachable);
}

void TestSmbShareAccess::writeCutShortKeepsOldFile()
{
    // A server that cannot grow any file past 4 MiB, as a full disk would
    // (smbd's own databases stay below that).
    SambaServer small;
    small.setFileSizeLimit(4 << 20);
    QVERIFY2(small.start(), qPrintable(small.errorString()));
    const QString folder = small.shareFolder(u"RuskoData"_s);
    QVERIFY(writeBytes(folder + u"/photo.jpg"_s, "old picture"));
    const QString source = m_sources.filePath(u"large.bin"_s);
    QVERIFY(writeBytes(source, QByteArray(8 << 20, 'p')));
    SmbShareAccess access(small.port());

    const ShareResult result =
        access.copyFileTo(source, u"\\\\127.0.0.1\\RuskoData\\photo.jpg"_s, ShareCopy::Replace);
    QCOMPARE(result.fault, ShareFault::Failed);
    qInfo("cut write: %s", qPrintable(result.detail));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"photo.jpg"_s});
    QCOMPARE(fileBytes(folder + u"/photo.jpg"_s), "old picture");
    QCOMPARE(small.openShareFiles(), QStringList());
}

QTEST_GUILESS_MAIN(TestSmbShareAccess)
#include "tst_smbshareaccess.moc"
