/*
 * Holds an in-memory FTP server, shared by pointer with FakeFtpClient, which implements FtpClient
 * against it. The server's public fields script reachability, credentials, certificate outcomes,
 * folders, failures and listings. The client reads them under the server's mutex, appends its
 * calls to the log, and keeps its own open flag. Folder, listing, upload and download calls
 * therefore fail until open succeeds and again after close. Uploads and downloads move whole byte
 * arrays between local files and the files map keyed "folder/name".
 */
#pragma once

#include "core/pictures/ftpclient.h"

#include <QFile>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QStringList>

#include <memory>

// An FTP server in memory, for tests of what runs over the FTP client. It is
// used on the FTP worker's thread and looked at from the test's, so every
// member is behind one lock.
class FakeFtpServer final
{
public:
    QString host = QStringLiteral("ftp.example.org");
    QString user = QStringLiteral("Kubuser");
    QString password = QStringLiteral("secret");
    bool reachable = true;
    bool untrusted = false;
    bool noTrustStore = false; // no certificate can be checked on this computer
    QSet<QString> folders;
    QSet<QString> failingUploads; // names whose upload breaks off
    QSet<QString> failingListings;   // folders that can be entered but whose listing breaks off
    QMap<QString, QByteArray> files; // "/folder/name"
    QMap<QString, QStringList> scriptedListings; // folder -> names listed as given, whatever they are

    void addFolders(const QStringList &paths)
    {
        // These helpers lock because the client changes the same members from the worker thread.
        QMutexLocker lock(&mutex);
        for (const QString &path : paths)
            folders.insert(path);
    }
    QByteArray file(const QString &path) const
    {
        QMutexLocker lock(&mutex);
        return files.value(path);
    }
    QStringList calls() const
    {
        QMutexLocker lock(&mutex);
        // Returns a copy taken under the lock, so the test can inspect it while the worker keeps
        // logging.
        return log;
    }

    // Mutable so the const readers can lock it.
    mutable QMutex mutex;
    QStringList log; // "open HOST", "cwd FOLDER", "upload FOLDER/NAME", "download FOLDER/NAME", "close"
};

class FakeFtpClient final : public FtpClient
{
public:
    explicit FakeFtpClient(std::shared_ptr<FakeFtpServer> server) : m_server(std::move(server)) {}

    FtpResult open(const FtpServer &server) override
    {
        QMutexLocker lock(&m_server->mutex);
        // Logged before any check, so failed attempts also appear in calls().
        m_server->log << QStringLiteral("open ") + server.host;
        // The checks run in order: connection, untrusted certificate, missing trust store, then
        // credentials. The first that applies is returned, and a failed open leaves m_open as it
        // was.
        if (!m_server->reachable || server.host != m_server->host)
            return {FtpFault::NoConnection, QStringLiteral("no answer")};
        if (m_server->untrusted)
            return {FtpFault::UntrustedCertificate, QStringLiteral("the server's certificate is not trusted")};
        // Same fault as an untrusted certificate, but with the result's third field set to true,
        // which sets this case apart.
        if (m_server->noTrustStore)
            return {FtpFault::UntrustedCertificate,
                    QStringLiteral("the server's certificate cannot be checked: no trusted certificate authorities"),
                    true};
        if (server.user != m_server->user || server.password != m_server->password)
            return {FtpFault::LoginRefused, QStringLiteral("login refused")};
        m_open = true;
        return {};
    }
    FtpResult enterFolder(const QString &folder) override
    {
        QMutexLocker lock(&m_server->mutex);
        m_server->log << QStringLiteral("cwd ") + folder;
        if (!m_open || !m_server->folders.contains(folder))
            return {FtpFault::NotFound, QStringLiteral("no such folder")};
        return {};
    }
    // Listing is the one server call that adds nothing to the log.
    FtpListing list(const QString &folder) override
    {
        QMutexLocker lock(&m_server->mutex);
        FtpListing listing;
        if (!m_open || !m_server->folders.contains(folder)) {
            listing.result = {FtpFault::NotFound, QStringLiteral("no such folder")};
            return listing;
        }
        if (m_server->failingListings.contains(folder)) {
            listing.result = {FtpFault::Failed, QStringLiteral("listing broke off")};
            return listing;
        }
        // A scripted listing takes precedence over the files map and is returned exactly as given.
        if (m_server->scriptedListings.contains(folder)) {
            listing.files = m_server->scriptedListings.value(folder);
            return listing;
        }
        // Only direct children are listed. For folder "/a", "/a/x.jpg" gives "x.jpg", while
        // "/a/b/y.jpg" and "/ab/z" are skipped.
        for (auto it = m_server->files.cbegin(); it != m_server->files.cend(); ++it)
            if (it.key().startsWith(folder + u'/') && !it.key().mid(folder.size() + 1).contains(u'/'))
                listing.files << it.key().mid(folder.size() + 1);
        return listing;
    }
    FtpResult upload(const QString &folder, const QString &name, const QString &localFile, int blockBytes,
                     const Progress &progress) override
    {
        // The local file is read before the lock and before the folder check, so an unreadable
        // file fails without a log entry.
        QFile source(localFile);
        if (!source.open(QIODevice::ReadOnly))
            return {FtpFault::Failed, QStringLiteral("cannot read the local file")};
        const QByteArray bytes = source.readAll();
        {
            QMutexLocker lock(&m_server->mutex);
            m_server->log << QStringLiteral("upload ") + folder + u'/' + name;
            if (!m_open || !m_server->folders.contains(folder))
                return {FtpFault::NotFound, QStringLiteral("no such folder")};
            if (m_server->failingUploads.contains(name))
                return {FtpFault::Failed, QStringLiteral("connection lost")};
        }
        // Progress is reported only for whole blocks. For 2500 bytes in 1000-byte blocks it
        // reports 1000 and 2000, and a file smaller than one block reports nothing.
        for (qint64 sent = blockBytes; sent <= bytes.size(); sent += blockBytes)
            progress(sent, bytes.size());
        QMutexLocker lock(&m_server->mutex);
        // The file appears on the server only after progress is done. A refused upload is logged
        // but stores nothing.
        m_server->files.insert(folder + u'/' + name, bytes);
        return {};
    }
    FtpResult download(const QString &folder, const QString &name, const QString &localFile, qint64 maxBytes) override
    {
        QMutexLocker lock(&m_server->mutex);
        m_server->log << QStringLiteral("download ") + folder + u'/' + name;
        const auto it = m_server->files.constFind(folder + u'/' + name);
        if (!m_open || it == m_server->files.cend())
            return {FtpFault::NotFound, QStringLiteral("no such file")};
        // The limit is exclusive: a file of exactly maxBytes is downloaded.
        if (it->size() > maxBytes)
            return {FtpFault::TooLarge, QStringLiteral("too large")};
        QFile target(localFile);
        // A failed open or a short write returns the local file's error text.
        if (!target.open(QIODevice::WriteOnly) || target.write(*it) != it->size())
            return {FtpFault::Failed, target.errorString()};
        return {};
    }
    void close() override
    {
        QMutexLocker lock(&m_server->mutex);
        // Close is logged even when no connection was open.
        m_server->log << QStringLiteral("close");
        m_open = false;
    }

private:
    std::shared_ptr<FakeFtpServer> m_server;
    bool m_open = false;
};
