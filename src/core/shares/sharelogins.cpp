/*
 * Picks the login to try for a share host and keeps the secret store up to date. The stored login
 * comes first, then the user's answer. Secrets are keyed "share/" plus the lowercased host, so
 * hosts differing only in case share one entry, and each holds the user and password joined by a
 * newline. A store answer can arrive after this object is gone, so a QPointer guard drops it. keep
 * warns the user at most once per object.
 */
#include "sharelogins.h"

using namespace Qt::StringLiterals;

namespace {

// The store holds the user name and the password together, one line each.
QString joined(const ShareLogin &login)
{
    return login.user + u'\n' + login.password;
}

std::optional<ShareLogin> split(const QString &secret)
{
    const qsizetype cut = secret.indexOf(u'\n');
    // -1 (no newline) or 0 (empty user) rejects the secret, so "\npw" leads to asking. Any later
    // newlines stay in the password.
    if (cut <= 0)
        return std::nullopt;
    return ShareLogin{secret.left(cut), secret.mid(cut + 1)};
}

} // namespace

ShareLogins::ShareLogins(SecretStore &store, AskLogin ask, Notify notify, QObject *parent)
    : QObject(parent), m_store(store), m_ask(std::move(ask)), m_notify(std::move(notify))
{
}

QString ShareLogins::secretKey(const QString &host)
{
    return u"share/"_s + host.toLower();
}

void ShareLogins::nextLogin(const QString &host, bool storedRefused, bool askedAlready, Done done)
{
    if (storedRefused) {
        ask(host, askedAlready, done);
        return;
    }
    m_store.read(secretKey(host), [this, guard = QPointer<ShareLogins>(this), host, askedAlready,
                                   done](SecretStore::Status status, const QString &secret) {
        if (!guard)
            return;
        if (status == SecretStore::Status::Done) {
            if (std::optional<ShareLogin> login = split(secret)) {
                done(login, false);
                return;
            }
        }
        ask(host, askedAlready, done);
    });
}

void ShareLogins::ask(const QString &host, bool askedAlready, const Done &done)
{
    if (askedAlready || !m_ask) {
        done(std::nullopt, false);
        return;
    }
    std::optional<ShareLogin> login = m_ask(host);
    // A user that is empty or holds a newline could not be split back out of the stored text, so
    // it counts as no answer.
    if (login && (login->user.isEmpty() || login->user.contains(u'\n')))
        login.reset();
    // fromUser is true only for a usable login the user typed; a cancel gives none and false.
    done(login, login.has_value());
}

void ShareLogins::keep(const QString &host, const ShareLogin &login)
{
    m_store.write(secretKey(host), joined(login),
                  [this, guard = QPointer<ShareLogins>(this)](SecretStore::Status status) {
                      // Nothing is said when the keyring kept the login, when the user was already
                      // told, or when there is no notifier.
                      if (!guard || status == SecretStore::Status::Done || m_toldThisRunOnly || !m_notify)
                          return;
                      // The share client holds the login for the rest of the run either way.
                      m_toldThisRunOnly = true;
                      m_notify(status == SecretStore::Status::ThisRunOnly
                                   ? u"No keyring is available: the share login is kept until the program "
                                     "closes and will be asked for again at the next start."_s
                                   : u"The keyring did not store the share login: it is kept until the "
                                     "program closes and will be asked for again at the next start."_s);
                  });
}

void ShareLogins::forget(const QString &host)
{
    // The outcome is ignored: a failed removal changes nothing this object tracks.
    m_store.remove(secretKey(host), [](SecretStore::Status) {});
}
