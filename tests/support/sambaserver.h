#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A private smbd on 127.0.0.1 for tests: its configuration, state, logs and
// share folders all live in a temporary folder, and it listens on a free high
// port, so it neither needs nor touches a Samba set-up of the machine.
//
// Shares: "PelkoData" and "RuskoData" let guests read and write, as the strip
// PCs share their data folder; "LoginData" refuses guests and lets in only
// the login user (addLoginUser). smbd must run as root: a smbd of an ordinary
// user refuses guest writes.
class SambaServer final
{
    Q_DISABLE_COPY_MOVE(SambaServer)

public:
    static constexpr const char *SmbdProgram = "/usr/sbin/smbd";
    static constexpr const char *SmbpasswdProgram = "/usr/bin/smbpasswd";
    static constexpr const char *SmbstatusProgram = "/usr/bin/smbstatus";

    SambaServer();
    ~SambaServer();

    // Why no server can run here, for a QSKIP; "" when one can.
    static QString unavailableReason();

    // Caps the size of any file the server writes, so a test can make a
    // write fail part way. Set before start().
    void setFileSizeLimit(qint64 bytes) { m_fileSizeLimit = bytes; }

    // Writes the configuration and the share folders, starts smbd and waits
    // until it accepts connections. False with errorString() otherwise.
    bool start();
    // SIGTERM to smbd, SIGKILL if it has not ended within 5 s; then waits up
    // to 3 s for its helper and client processes to end.
    void stop();

    // Makes `unixUser` (an existing account) a Samba user with `password`,
    // in this server's own user database, and the one user "LoginData"
    // admits. Call before start().
    bool addLoginUser(const QString &unixUser, const QString &password);

    int port() const { return m_port; }
    // The folder on disk behind a share.
    QString shareFolder(const QString &share) const;
    QString errorString() const { return m_error; }
    // The share files that smbd or its client processes hold open now.
    QStringList openShareFiles() const;

private:
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    bool writeConfig();
    bool waitUntilListening();
    QString logTail() const;

    QTemporaryDir m_dir;
    QProcess m_smbd;
    QString m_loginUser;
    qint64 m_fileSizeLimit = 0;
    int m_port = 0;
    QString m_error;
};
