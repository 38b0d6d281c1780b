#pragma once

#include <QString>

#include <functional>

// Passwords kept for the user: share logins and the FTP password. The real
// store is the desktop's keyring; where none is running, secrets live in
// memory for this run only. Calls return at once; the answer comes later,
// through the event loop, on the thread that asked.
class SecretStore
{
public:
    enum class Status
    {
        Done,        // read: found; write or remove: kept in the keyring
        NotFound,    // read: no such entry
        ThisRunOnly, // no keyring: written to memory only, lost at exit
        Failed       // the keyring answered with an error
    };
    using ReadDone = std::function<void(Status status, const QString &secret)>;
    using WriteDone = std::function<void(Status status)>;

    virtual ~SecretStore() = default;

    virtual void read(const QString &key, ReadDone done) = 0;
    virtual void write(const QString &key, const QString &secret, WriteDone done) = 0;
    virtual void remove(const QString &key, WriteDone done) = 0;
    // False once the store has found that no keyring is available.
    virtual bool isPersistent() const = 0;
};
