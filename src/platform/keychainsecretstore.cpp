#include "keychainsecretstore.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString secretService = u"org.freedesktop.secrets"_s;
constexpr int busTimeoutMs = 5000;

// QtKeychain 0.13 (libsecret) says OtherError both when there is no keyring
// at all and when a working keyring fails, so its error alone cannot tell the
// two apart; the session bus can. No keyring means: no session bus, nobody
// owning the Secret Service name (starting it failed), or a Secret Service
// with no default collection (creating one needs a prompt that could not be
// shown or was refused).
void findOutWhetherKeyringIsMissing(QObject *context, std::function<void(bool missing)> then)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        then(true);
        return;
    }
    QDBusMessage hasOwner = QDBusMessage::createMethodCall(
        u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus"_s, u"NameHasOwner"_s);
    hasOwner << secretService;
    auto *ownerWatcher = new QDBusPendingCallWatcher(bus.asyncCall(hasOwner, busTimeoutMs), context);
    QObject::connect(ownerWatcher, &QDBusPendingCallWatcher::finished, context,
                     [context, bus, then](QDBusPendingCallWatcher *watcher) {
                         watcher->deleteLater();
                         const QDBusPendingReply<bool> owned = *watcher;
                         if (!owned.isValid() || !owned.value()) {
                             then(true);
                             return;
                         }
                         QDBusMessage alias = QDBusMessage::createMethodCall(
                             secretService, u"/org/freedesktop/secrets"_s,
                             u"org.freedesktop.Secret.Service"_s, u"ReadAlias"_s);
                         alias << u"default"_s;
                         auto *aliasWatcher =
                             new QDBusPendingCallWatcher(bus.asyncCall(alias, busTimeoutMs), context);
                         QObject::connect(aliasWatcher, &QDBusPendingCallWatcher::finished, context,
                                          [then](QDBusPendingCallWatcher *watcher) {
                                              watcher->deleteLater();
                                              const QDBusPendingReply<QDBusObjectPath> path = *watcher;
                                              // A Secret Service that cannot name its default
                                              // collection is broken rather than missing.
                                              then(path.isValid() && path.value().path() == u"/"_s);
                                          });
                     });
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QObject *parent) : QObject(parent) {}

// Jobs still running are not owned by the store: QtKeychain's libsecret
// callback uses its job after the keyring answers, so deleting a job early
// would leave that callback with freed memory. A running job finishes on its
// own and deletes itself; its connection to this store ends here.
KeychainSecretStore::~KeychainSecretStore() = default;

QString KeychainSecretStore::serviceName()
{
    return u"stripmonitor"_s;
}

void KeychainSecretStore::read(const QString &key, ReadDone done)
{
    enqueue({Kind::Read, key, {}, std::move(done), {}});
}

void KeychainSecretStore::write(const QString &key, const QString &secret, WriteDone done)
{
    enqueue({Kind::Write, key, secret, {}, std::move(done)});
}

void KeychainSecretStore::remove(const QString &key, WriteDone done)
{
    enqueue({Kind::Remove, key, {}, {}, std::move(done)});
}

// One request at a time: a read made after a write then always sees it, even
// when the keyring turns out to be missing halfway. QtKeychain runs its jobs
// one after another anyway, so nothing is lost.
void KeychainSecretStore::enqueue(Request request)
{
    Q_ASSERT(QThread::currentThread() == thread());
    m_requests.push_back(std::move(request));
    if (m_busy)
        return;
    m_busy = true;
    QMetaObject::invokeMethod(this, &KeychainSecretStore::startFront, Qt::QueuedConnection);
}

void KeychainSecretStore::startFront()
{
    if (!m_persistent) {
        answerFromMemory();
        return;
    }
    const Request &request = m_requests.front();
    QKeychain::Job *job = nullptr;
    switch (request.kind) {
    case Kind::Read:
        job = new QKeychain::ReadPasswordJob(serviceName());
        break;
    case Kind::Write: {
        auto *writeJob = new QKeychain::WritePasswordJob(serviceName());
        writeJob->setTextData(request.secret);
        job = writeJob;
        break;
    }
    case Kind::Remove:
        job = new QKeychain::DeletePasswordJob(serviceName());
        break;
    }
    job->setKey(request.key);
    job->setAutoDelete(true);
    // Never a plain-text settings file in place of the keyring.
    job->setInsecureFallback(false);
    connect(job, &QKeychain::Job::finished, this, &KeychainSecretStore::jobFinished);
    job->start();
}

void KeychainSecretStore::jobFinished(QKeychain::Job *job)
{
    const Kind kind = m_requests.front().kind;
    switch (job->error()) {
    case QKeychain::NoError:
        if (kind == Kind::Read) {
            const auto *readJob = qobject_cast<QKeychain::ReadPasswordJob *>(job);
            finishFront(Status::Done, readJob ? readJob->textData() : QString());
        } else {
            finishFront(Status::Done);
        }
        return;
    case QKeychain::EntryNotFound:
        // Removing what is not there leaves the keyring as asked.
        if (kind != Kind::Write) {
            finishFront(kind == Kind::Read ? Status::NotFound : Status::Done);
            return;
        }
        break;
    default:
        break;
    }
    keyringFailed(job->error() == QKeychain::NoBackendAvailable, job->errorString());
}

void KeychainSecretStore::keyringFailed(bool noBackend, const QString &reason)
{
    auto settle = [this, reason](bool missing) {
        if (!missing) {
            qWarning("The keyring refused a request: %s", qUtf8Printable(reason));
            finishFront(Status::Failed);
            return;
        }
        if (m_persistent) {
            m_persistent = false;
            qWarning("No keyring is available (%s); passwords are kept for this run only",
                     qUtf8Printable(reason));
        }
        answerFromMemory();
    };
    if (noBackend)
        settle(true);
    else
        findOutWhetherKeyringIsMissing(this, settle);
}

void KeychainSecretStore::answerFromMemory()
{
    const Request &request = m_requests.front();
    switch (request.kind) {
    case Kind::Read: {
        const auto it = m_memory.constFind(request.key);
        if (it == m_memory.cend())
            finishFront(Status::NotFound);
        else
            finishFront(Status::Done, it.value());
        return;
    }
    case Kind::Write:
        m_memory.insert(request.key, request.secret);
        break;
    case Kind::Remove:
        m_memory.remove(request.key);
        break;
    }
    finishFront(Status::ThisRunOnly);
}

void KeychainSecretStore::finishFront(Status status, const QString &secret)
{
    Request request = std::move(m_requests.front());
    m_requests.pop_front();
    // The answer may destroy the store; then nothing of it may be touched.
    const QPointer<KeychainSecretStore> alive(this);
    if (request.kind == Kind::Read) {
        if (request.readDone)
            request.readDone(status, secret);
    } else if (request.writeDone) {
        request.writeDone(status);
    }
    if (!alive)
        return;
    if (m_requests.empty())
        m_busy = false;
    else
        QMetaObject::invokeMethod(this, &KeychainSecretStore::startFront, Qt::QueuedConnection);
}
