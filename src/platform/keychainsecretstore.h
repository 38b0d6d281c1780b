#pragma once

#include "core/shares/secretstore.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <deque>

namespace QKeychain {
class Job;
}

// Keeps the user's passwords in the desktop's keyring (the freedesktop Secret
// Service, through QtKeychain) under the service name "stripmonitor".
//
// Where no keyring can be had (no session bus, no Secret Service on it, or a
// Secret Service with no keyring to store into that cannot make one), the
// store keeps secrets in memory for the rest of the run. Nothing ever goes to
// a file and no secret is ever logged.
//
// Requests are answered one at a time, in the order they were made, through
// the event loop of the thread the store lives on; callers use it from that
// thread. Destroying the store drops the answers still due.
class KeychainSecretStore final : public QObject, public SecretStore
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeychainSecretStore)

public:
    explicit KeychainSecretStore(QObject *parent = nullptr);
    ~KeychainSecretStore() override;

    static QString serviceName();

    void read(const QString &key, ReadDone done) override;
    void write(const QString &key, const QString &secret, WriteDone done) override;
    void remove(const QString &key, WriteDone done) override;
    bool isPersistent() const override { return m_persistent; }

private:
    enum class Kind
    {
        Read,
        Write,
        Remove
    };
    struct Request
    {
        Kind kind;
        QString key;
        QString secret;
        ReadDone readDone;
        WriteDone writeDone;
    };

    void enqueue(Request request);
    void startFront();
    void jobFinished(QKeychain::Job *job);
    void keyringFailed(bool noBackend, const QString &reason);
    void answerFromMemory();
    void finishFront(Status status, const QString &secret = {});

    std::deque<Request> m_requests;
    bool m_busy = false;
    bool m_persistent = true;
    QHash<QString, QString> m_memory;
};
