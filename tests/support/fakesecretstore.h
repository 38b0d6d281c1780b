#pragma once

#include "core/shares/secretstore.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <utility>

// A secret store in memory that answers as the keyring one does: later,
// through the event loop, never inside the call, and not at all once the
// store is gone. A test can take the keyring away or make it fail, look at
// what is stored and count the requests.
class FakeSecretStore final : public SecretStore
{
    Q_DISABLE_COPY_MOVE(FakeSecretStore)

public:
    FakeSecretStore() = default;

    // Settings
    bool keyringAvailable = true; // false: writes answer ThisRunOnly, isPersistent() is false
    bool failing = false;         // every request answers Failed

    // What is stored, and what was asked
    QHash<QString, QString> entries;
    int reads = 0;
    int writes = 0;
    int removes = 0;

    void read(const QString &key, ReadDone done) override
    {
        ++reads;
        Status status = Status::Failed;
        QString secret;
        if (!failing) {
            const auto it = entries.constFind(key);
            status = it == entries.cend() ? Status::NotFound : Status::Done;
            if (it != entries.cend())
                secret = it.value();
        }
        later([done = std::move(done), status, secret] {
            if (done)
                done(status, secret);
        });
    }

    void write(const QString &key, const QString &secret, WriteDone done) override
    {
        ++writes;
        if (!failing)
            entries.insert(key, secret);
        answer(std::move(done));
    }

    void remove(const QString &key, WriteDone done) override
    {
        ++removes;
        if (!failing)
            entries.remove(key);
        answer(std::move(done));
    }

    bool isPersistent() const override { return keyringAvailable; }

private:
    void answer(WriteDone done)
    {
        const Status status = failing            ? Status::Failed
                              : keyringAvailable ? Status::Done
                                                 : Status::ThisRunOnly;
        later([done = std::move(done), status] {
            if (done)
                done(status);
        });
    }

    // Posted to the context object, so a store destroyed first drops its answers.
    template <typename Answer> void later(Answer answer)
    {
        QMetaObject::invokeMethod(&m_context, std::move(answer), Qt::QueuedConnection);
    }

    QObject m_context;
};
