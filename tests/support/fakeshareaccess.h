/*
 * FakeShares keeps folders, files, required logins and fault settings in one store guarded by a
 * mutex. FakeShareAccess implements ShareAccess over a shared_ptr to that store, so a test keeps
 * one handle while the worker thread calls through the other. Each list, copy and read first
 * passes through begin(). It records the call, runs the test's hook outside the lock, parses the
 * path, spends one answer from the call budget and checks the host's login. Only when all of that
 * passes does the operation look at the store. Paths and hosts are stored lower case, so every
 * lookup lower-cases first.
 */
#pragma once

#include "core/shares/shareaccess.h"
#include "core/shares/sharepath.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

// Shares in memory, for tests of what runs over them. Paths ignore letter
// case as Windows shares do. It is used on the share worker's thread and
// looked at from the test's, so every member is behind one lock.
class FakeShares final
{
public:
    void addFolder(const QString &folder)
    {
        QMutexLocker lock(&m_mutex);
        // copyFileTo looks a folder up by the destination up to and including its last backslash,
        // and listFolder reports a subfolder only when it ends in one. A folder must therefore be
        // added with a trailing backslash to be found.
        m_folders.insert(folder.toLower());
    }
    void putFile(const QString &path, const QByteArray &bytes)
    {
        QMutexLocker lock(&m_mutex);
        m_files.insert(path.toLower(), bytes);
    }
    std::optional<QByteArray> file(const QString &path) const
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_files.constFind(path.toLower());
        return it == m_files.cend() ? std::nullopt : std::optional<QByteArray>(*it);
    }
    QStringList fileNames() const
    {
        QMutexLocker lock(&m_mutex);
        return m_files.keys();
    }
    // Guests are refused on the host; only this login gets in.
    void requireLogin(const QString &host, const ShareLogin &login)
    {
        QMutexLocker lock(&m_mutex);
        m_required.insert(host.toLower(), login);
    }
    void failCopiesNamed(const QString &fileName)
    {
        QMutexLocker lock(&m_mutex);
        m_failingNames.insert(fileName.toLower());
    }
    // The host answers this many more calls, then no more, as a strip PC
    // switched off mid-transfer.
    void goAwayAfter(int calls)
    {
        QMutexLocker lock(&m_mutex);
        // -1 answers every call. 0 makes begin() answer Unreachable from then on.
        m_callsAnswered = calls;
    }
    // Runs on the worker thread before every call, so a test can hold a call.
    void setBeforeCall(std::function<void()> hook)
    {
        QMutexLocker lock(&m_mutex);
        m_beforeCall = std::move(hook);
    }
    // "list PATH", "copy PATH", "read PATH", "login HOST USER", in order.
    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

private:
    friend class FakeShareAccess;

    mutable QMutex m_mutex;
    QSet<QString> m_folders;
    QMap<QString, QByteArray> m_files;
    QHash<QString, ShareLogin> m_required;
    QHash<QString, ShareLogin> m_logins;
    QSet<QString> m_failingNames;
    std::function<void()> m_beforeCall;
    QStringList m_calls;
    int m_callsAnswered = -1; // -1: all
};

class FakeShareAccess final : public ShareAccess
{
public:
    explicit FakeShareAccess(std::shared_ptr<FakeShares> shares) : m_shares(std::move(shares)) {}

    ShareListing listFolder(const QString &folder) override
    {
        ShareListing listing;
        // A refused begin() returns the listing empty, carrying only its fault.
        listing.result = begin(QStringLiteral("list ") + folder, folder);
        if (!listing.result.ok())
            return listing;
        QMutexLocker lock(&m_shares->m_mutex);
        if (!m_shares->m_folders.contains(folder.toLower())) {
            listing.result = {ShareFault::NotFound, {}};
            return listing;
        }
        // Files directly in the folder are those whose rest of the path holds no backslash. For
        // folder \\h\s\, a stored \\h\s\a.txt gives a.txt, while \\h\s\d\b.txt is left out. Names
        // come back lower case, since the keys are.
        for (const QString &path : m_shares->m_files.keys()) {
            if (path.startsWith(folder.toLower()) && !path.mid(folder.size()).contains(u'\\'))
                listing.files.append(path.mid(folder.size()));
        }
        for (const QString &path : m_shares->m_folders) {
            const QString below = path.mid(folder.size());
            if (path.startsWith(folder.toLower()) && below.count(u'\\') == 1 && below.endsWith(u'\\'))
                listing.folders.append(below.chopped(1));
        }
        return listing;
    }

    ShareResult copyFileTo(const QString &localFile, const QString &destination, ShareCopy mode) override
    {
        ShareResult result = begin(QStringLiteral("copy ") + destination, destination);
        if (!result.ok())
            return result;
        QFile source(localFile);
        if (!source.open(QIODevice::ReadOnly))
            return {ShareFault::Failed, QStringLiteral("cannot read the local file")};
        const QByteArray bytes = source.readAll();
        QMutexLocker lock(&m_shares->m_mutex);
        const QString lower = destination.toLower();
        // With no backslash in the destination, lastIndexOf gives -1 and the folder is empty. Such
        // a destination is found only if an empty folder was added.
        const QString folder = lower.left(lower.lastIndexOf(u'\\') + 1);
        if (!m_shares->m_folders.contains(folder))
            return {ShareFault::NotFound, {}};
        // The failing name is matched on the lower-case file name after the folder, so
        // failCopiesNamed applies in every folder.
        if (m_shares->m_failingNames.contains(lower.mid(folder.size())))
            return {ShareFault::Failed, QStringLiteral("disk full")};
        // Every mode but NewOnly overwrites an existing file.
        if (mode == ShareCopy::NewOnly && m_shares->m_files.contains(lower))
            return {ShareFault::Exists, QStringLiteral("already there")};
        m_shares->m_files.insert(lower, bytes);
        return {};
    }

    ShareRead readFile(const QString &path, qsizetype maxBytes) override
    {
        ShareRead read;
        read.result = begin(QStringLiteral("read ") + path, path);
        if (!read.result.ok())
            return read;
        QMutexLocker lock(&m_shares->m_mutex);
        const auto it = m_shares->m_files.constFind(path.toLower());
        // A file of exactly maxBytes is read; one byte more answers TooLarge, with no bytes.
        if (it == m_shares->m_files.cend())
            read.result = {ShareFault::NotFound, {}};
        else if (it->size() > maxBytes)
            read.result = {ShareFault::TooLarge, {}};
        else
            read.bytes = *it;
        return read;
    }

    void setLogin(const QString &host, const ShareLogin &login) override
    {
        QMutexLocker lock(&m_shares->m_mutex);
        // setLogin does not pass through begin(), so it spends no budget and runs no hook. The
        // login is only stored here, and begin() compares it on each later call to that host.
        m_shares->m_calls.append(QStringLiteral("login ") + host + u' ' + login.user);
        m_shares->m_logins.insert(host.toLower(), login);
    }

private:
    ShareResult begin(const QString &call, const QString &path)
    {
        std::function<void()> hook;
        {
            QMutexLocker lock(&m_shares->m_mutex);
            m_shares->m_calls.append(call);
            // The hook is copied out under the lock and run after the lock is released. A hook
            // that blocks to hold a call therefore leaves the test thread free to read calls() or
            // change the shares meanwhile.
            hook = m_shares->m_beforeCall;
        }
        if (hook)
            hook();
        // The call is already recorded, so a path that parseSharePath rejects shows in calls(). It
        // answers BadPath without spending from the call budget.
        const std::optional<SharePath> parsed = parseSharePath(path);
        if (!parsed)
            return {ShareFault::BadPath, {}};
        QMutexLocker lock(&m_shares->m_mutex);
        // With a budget of 2, the next two parsed calls pass, and the third and every later one
        // answer Unreachable.
        if (m_shares->m_callsAnswered == 0)
            return {ShareFault::Unreachable, {}};
        if (m_shares->m_callsAnswered > 0)
            --m_shares->m_callsAnswered;
        const QString host = parsed->host.toLower();
        // Only hosts named in requireLogin are checked, and both user and password must match. A
        // host with no setLogin yields a default ShareLogin, which passes only if the required
        // login equals one.
        if (const auto required = m_shares->m_required.constFind(host);
            required != m_shares->m_required.cend()) {
            const ShareLogin given = m_shares->m_logins.value(host);
            if (given.user != required->user || given.password != required->password)
                return {ShareFault::AccessDenied, {}};
        }
        return {};
    }

    std::shared_ptr<FakeShares> m_shares;
};
