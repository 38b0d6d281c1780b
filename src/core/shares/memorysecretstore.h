/*
 * Keeps secrets in a hash for as long as the object lives. Each read, write and remove changes the
 * hash at once but answers through a zero-delay timer, so the callback never runs inside the call.
 * A write or remove always reports ThisRunOnly; a read gives Done with the secret, or NotFound
 * with an empty string.
 */
#pragma once

#include "secretstore.h"

#include <QHash>
#include <QObject>
#include <QTimer>

// Secrets for this run only, where no keyring is offered. Answers come
// through the event loop, as a keyring's do.
class MemorySecretStore final : public QObject, public SecretStore
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MemorySecretStore)

public:
    explicit MemorySecretStore(QObject *parent = nullptr) : QObject(parent) {}

    void read(const QString &key, ReadDone done) override
    {
        const auto it = m_secrets.constFind(key);
        const bool found = it != m_secrets.cend();
        // The secret is captured by value, so a write made before the timer fires does not change
        // this answer.
        const QString secret = found ? *it : QString();
        // With this object as the timer's context, a store destroyed before the timer fires drops
        // the callback.
        QTimer::singleShot(0, this, [done = std::move(done), found, secret] {
            done(found ? Status::Done : Status::NotFound, secret);
        });
    }
    void write(const QString &key, const QString &secret, WriteDone done) override
    {
        m_secrets.insert(key, secret);
        QTimer::singleShot(0, this, [done = std::move(done)] { done(Status::ThisRunOnly); });
    }
    void remove(const QString &key, WriteDone done) override
    {
        m_secrets.remove(key);
        QTimer::singleShot(0, this, [done = std::move(done)] { done(Status::ThisRunOnly); });
    }
    bool isPersistent() const override { return false; }

private:
    QHash<QString, QString> m_secrets;
};
