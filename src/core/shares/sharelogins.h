#pragma once

#include "shareaccess.h"
#include "secretstore.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

// The logins for shares that refuse guests, one per host. A login the user
// gave is kept in the secret store (the keyring), never in a file; without a
// keyring it is kept for this run only and the user is told so once.
class ShareLogins final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShareLogins)

public:
    // Asks the user for a user name and password for the host; nothing when
    // the user cancelled.
    using AskLogin = std::function<std::optional<ShareLogin>(const QString &host)>;
    // Tells the user something, once.
    using Notify = std::function<void(const QString &text)>;
    using Done = std::function<void(std::optional<ShareLogin> login, bool fromUser)>;

    ShareLogins(SecretStore &store, AskLogin ask, Notify notify, QObject *parent = nullptr);

    // The login to try next for a host whose share refused the last one:
    // the stored login, unless it was the one refused; else the user's answer.
    // askedAlready: the user was asked for this host in the current operation,
    // so is not asked again.
    void nextLogin(const QString &host, bool storedRefused, bool askedAlready, Done done);
    // The login worked: a login the user gave is stored.
    void keep(const QString &host, const ShareLogin &login);
    // The stored login was refused.
    void forget(const QString &host);

    static QString secretKey(const QString &host);

private:
    void ask(const QString &host, bool askedAlready, const Done &done);

    SecretStore &m_store;
    AskLogin m_ask;
    Notify m_notify;
    bool m_toldThisRunOnly = false;
};
