#include "smbshareaccess.h"

#include "core/shares/sharepath.h"
#include "core/shares/sharetempname.h"

#include <libsmbclient.h>

#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 BlockSize = 64 * 1024;

ShareResult fault(ShareFault kind, const QString &detail)
{
    return ShareResult{kind, detail};
}

ShareResult badPath()
{
    return fault(ShareFault::BadPath, u"not a share path"_s);
}

ShareResult notStarted()
{
    return fault(ShareFault::Failed, u"the SMB client library did not start"_s);
}

// What the library's errno means to the callers. A refused login shows as
// EACCES (the share refused the session) or EPERM (the login itself failed).
// EINVAL is the library's errno for a status it has no errno for; with the
// paths checked before they get here it comes from connecting: a host name
// nothing resolves, or a host that does not speak SMB2 or later.
ShareResult faultFromErrno(int error)
{
    if (error == EINVAL)
        return fault(ShareFault::Unreachable, u"no such host, or it does not answer in SMB2 or later"_s);
    ShareFault kind = ShareFault::Failed;
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case ENODEV:
    case ENXIO:
        kind = ShareFault::NotFound;
        break;
    case EACCES:
    case EPERM:
        kind = ShareFault::AccessDenied;
        break;
    case ECONNREFUSED:
    case ETIMEDOUT:
    case EHOSTUNREACH:
    case EHOSTDOWN:
    case ENETUNREACH:
    case ENETDOWN:
    case ECONNRESET:
    case ECONNABORTED:
    case ENOTCONN:
    case EPIPE:
        kind = ShareFault::Unreachable;
        break;
    default:
        break;
    }
    return fault(kind, error != 0 ? qt_error_string(error) : u"unknown error"_s);
}

void discardLog(void *, int, const char *) {}

void copyInto(char *buffer, int size, const QByteArray &text)
{
    if (size > 0)
        qstrncpy(buffer, text.constData(), size_t(size));
}

// The library writes to its sockets with plain writev(), so a peer that drops
// the connection mid-write raises SIGPIPE, which would end the program. It
// blocks the signal only in the thread that created the first context, not
// in the share worker. Ignored here unless someone installed a handler.
void ignoreBrokenPipes()
{
    struct sigaction current = {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);
}

// The library reads ~/.smb/smb.conf, or else the system's smb.conf, once when
// its first context is made, and keeps those settings: they could demand
// encryption (a guest session cannot set it up, and the library then prints
// to stderr whatever log callback is set), allow only SMB1, change the
// character set of file names or turn off NetBIOS name lookup.
// Loading this over them puts back the library's own defaults for everything
// the shares depend on. The settings are global, and every instance loads
// the same.
constexpr QByteArrayView PinnedClientSettings = "[global]\n"
                                                "workgroup = WORKGROUP\n"
                                                "unix charset = UTF-8\n"
                                                "dos charset = CP850\n"
                                                "client min protocol = SMB2_02\n"
                                                "client max protocol = default\n"
                                                "client signing = default\n"
                                                "client ipc signing = default\n"
                                                "client smb encrypt = default\n"
                                                "client protection = default\n"
                                                "client ntlmv2 auth = yes\n"
                                                "client lanman auth = no\n"
                                                "client plaintext auth = no\n"
                                                "client use kerberos = off\n"
                                                "name resolve order = lmhosts wins host bcast\n"
                                                "disable netbios = no\n"
                                                "socket options = TCP_NODELAY\n"
                                                "log level = 0\n";

void pinClientSettings(SMBCCTX *context)
{
    QTemporaryFile file;
    if (!file.open() ||
        file.write(PinnedClientSettings.data(), PinnedClientSettings.size()) != PinnedClientSettings.size() ||
        !file.flush())
        return;
    smbc_setConfiguration(context, QFile::encodeName(file.fileName()).constData());
}

// Closes a file or folder handle however the call leaves.
class Handle final
{
    Q_DISABLE_COPY_MOVE(Handle)

public:
    enum Kind
    {
        File,
        Folder
    };
    Handle(SMBCCTX *context, SMBCFILE *handle, Kind kind) : m_context(context), m_handle(handle), m_kind(kind)
    {
    }
    ~Handle() { close(); }

    SMBCFILE *get() const { return m_handle; }
    // 0, or -1 with errno set.
    int close()
    {
        if (!m_handle)
            return 0;
        SMBCFILE *handle = std::exchange(m_handle, nullptr);
        return m_kind == File ? smbc_getFunctionClose(m_context)(m_context, handle)
                              : smbc_getFunctionClosedir(m_context)(m_context, handle);
    }

private:
    SMBCCTX *m_context;
    SMBCFILE *m_handle;
    Kind m_kind;
};

} // namespace

SmbShareAccess::SmbShareAccess(int port, qsizetype maxListingEntries, int timeoutMs)
    : m_port(port), m_maxListingEntries(maxListingEntries)
{
    ignoreBrokenPipes();
    // Set before the first context exists: smbc_new_context reads the smb.conf
    // files then and would print what it dislikes in them. The callback is
    // global to the library, which ignores the context argument here.
    smbc_setLogCallback(nullptr, nullptr, &discardLog);
    SMBCCTX *context = smbc_new_context();
    if (!context)
        return;
    smbc_setDebug(context, 0);
    pinClientSettings(context);
    smbc_setOptionUseKerberos(context, false);
    smbc_setOptionFallbackAfterKerberos(context, false);
    smbc_setOptionUseCCache(context, false);
    smbc_setTimeout(context, timeoutMs);
    // The port goes into every URL as well; set here too, the standard port
    // is tried alone instead of together with NetBIOS's 139.
    smbc_setPort(context, uint16_t(port));
    // No user of our own, so the library asks authenticate() for every new
    // connection instead of trying the name of whoever runs the program.
    smbc_setUser(context, "");
    smbc_setFunctionAuthDataWithContext(context, &SmbShareAccess::authenticate);
    smbc_setOptionUserData(context, this);
    if (!smbc_init_context(context)) {
        smbc_free_context(context, 1);
        return;
    }
    m_context = context;
}

SmbShareAccess::~SmbShareAccess()
{
    if (m_context)
        smbc_free_context(m_context, 1);
}

void SmbShareAccess::authenticate(SMBCCTX *context, const char *server, const char *, char *workgroup,
                                  int workgroupSize, char *user, int userSize, char *password,
                                  int passwordSize)
{
    const auto *self = static_cast<const SmbShareAccess *>(smbc_getOptionUserData(context));
    const ShareLogin login = self->m_logins.value(QString::fromUtf8(server).toLower());
    if (login.user.isEmpty()) {
        // Windows takes an unknown user with no password as its guest; where
        // that fails the library goes on to an anonymous login by itself.
        copyInto(user, userSize, "guest");
        copyInto(password, passwordSize, "");
        return;
    }
    QString name = login.user;
    if (const qsizetype slash = name.indexOf(u'\\'); slash > 0) {
        copyInto(workgroup, workgroupSize, name.left(slash).toUtf8());
        name = name.mid(slash + 1);
    }
    copyInto(user, userSize, name.toUtf8());
    copyInto(password, passwordSize, login.password.toUtf8());
}

void SmbShareAccess::setLogin(const QString &host, const ShareLogin &login)
{
    if (login.user.isEmpty())
        m_logins.remove(host.toLower());
    else
        m_logins.insert(host.toLower(), login);
    // Connections are kept per server and user; dropping them all makes the
    // next call log in afresh with what is set now.
    if (m_context)
        smbc_getFunctionPurgeCachedServers(m_context)(m_context);
}

QByteArray SmbShareAccess::url(const SharePath &path) const
{
    return path.toSmbUrl(m_port).toUtf8();
}

ShareListing SmbShareAccess::list(const SharePath &folder)
{
    if (!m_context)
        return {notStarted(), {}, {}};
    Handle dir(m_context, smbc_getFunctionOpendir(m_context)(m_context, url(folder).constData()),
               Handle::Folder);
    if (!dir.get())
        return {faultFromErrno(errno), {}, {}};
    QStringList files;
    QStringList folders;
    while (const smbc_dirent *entry = smbc_getFunctionReaddir(m_context)(m_context, dir.get())) {
        // Through a pointer: the name is declared as char[1] and runs on
        // past it, which a QByteArrayView made from the array would cut.
        if (files.size() + folders.size() >= m_maxListingEntries)
            return {fault(ShareFault::TooLarge, u"more than %1 entries"_s.arg(m_maxListingEntries)), {}, {}};
        const QString name = QString::fromUtf8(static_cast<const char *>(entry->name));
        if (entry->smbc_type == SMBC_FILE)
            files.append(name);
        else if (entry->smbc_type == SMBC_DIR && name != u"." && name != u"..")
            folders.append(name);
    }
    files.sort(Qt::CaseInsensitive);
    folders.sort(Qt::CaseInsensitive);
    return {{}, files, folders};
}

ShareListing SmbShareAccess::listFolder(const QString &folder)
{
    const std::optional<SharePath> path = parseSharePath(folder);
    if (!path)
        return {badPath(), {}, {}};
    return list(*path);
}

ShareRead SmbShareAccess::readFile(const QString &path, qsizetype maxBytes)
{
    const std::optional<SharePath> parsed = parseSharePath(path);
    if (!parsed || parsed->isFolder)
        return {badPath(), {}};
    if (!m_context)
        return {notStarted(), {}};
    Handle file(m_context, smbc_getFunctionOpen(m_context)(m_context, url(*parsed).constData(), O_RDONLY, 0),
                Handle::File);
    if (!file.get())
        return {faultFromErrno(errno), {}};

    // One byte past the cap tells a file of exactly maxBytes from a longer one.
    const qint64 limit = qint64(std::max<qsizetype>(maxBytes, 0)) + 1;
    QByteArray bytes;
    QByteArray block(BlockSize, Qt::Uninitialized);
    while (bytes.size() < limit) {
        const ssize_t got = smbc_getFunctionRead(m_context)(
            m_context, file.get(), block.data(), size_t(std::min(BlockSize, limit - bytes.size())));
        if (got < 0)
            return {faultFromErrno(errno), {}};
        if (got == 0)
            break;
        bytes.append(block.constData(), qsizetype(got));
    }
    if (bytes.size() > maxBytes)
        return {fault(ShareFault::TooLarge, u"more than %1 bytes"_s.arg(maxBytes)), {}};
    return {{}, bytes};
}

ShareResult SmbShareAccess::copyFileTo(const QString &localFile, const QString &destination, ShareCopy mode)
{
    const std::optional<SharePath> target = parseSharePath(destination);
    if (!target || target->isFolder)
        return badPath();
    QFile source(localFile);
    if (!source.open(QIODevice::ReadOnly))
        return fault(ShareFault::Failed, u"cannot read %1: %2"_s.arg(localFile, source.errorString()));

    // The first copy into a folder lists it: that tells a missing folder or
    // host before anything is written, and finds the temporary files that cut
    // copies of an earlier run left behind. A strip's picture folder may hold
    // thousands of files, so later copies into the folder do without the
    // listing; a copy of this run that fails removes its own temporary file.
    SharePath folder = *target;
    const QString name = folder.rest.takeLast();
    folder.isFolder = true;
    const QString folderKey = QString::fromUtf8(url(folder)).toLower();
    auto leftovers = m_leftovers.find(folderKey);
    if (leftovers == m_leftovers.end()) {
        const ShareListing listing = list(folder);
        if (!listing.result.ok())
            return listing.result;
        QStringList temporaries;
        for (const QString &entry : listing.files)
            if (entry.startsWith(u'~'))
                temporaries.append(entry);
        leftovers = m_leftovers.insert(folderKey, temporaries);
    }
    const auto inFolder = [&folder](const QString &entry) {
        SharePath path = folder;
        path.rest.append(entry);
        path.isFolder = false;
        return path;
    };
    const smbc_unlink_fn unlink = smbc_getFunctionUnlink(m_context);
    leftovers->removeIf([&](const QString &entry) {
        if (!isTemporaryNameOf(entry, name))
            return false;
        unlink(m_context, url(inFolder(entry)).constData());
        return true;
    });

    const QByteArray temporaryUrl = url(inFolder(temporaryNameFor(name)));
    Handle file(m_context,
                smbc_getFunctionOpen(m_context)(m_context, temporaryUrl.constData(),
                                                O_WRONLY | O_CREAT | O_EXCL, 0644),
                Handle::File);
    if (!file.get())
        return faultFromErrno(errno);
    const auto discard = [&](const ShareResult &why) {
        file.close();
        unlink(m_context, temporaryUrl.constData());
        return why;
    };

    QByteArray block(BlockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(block.data(), BlockSize);
        if (got < 0)
            return discard(
                fault(ShareFault::Failed, u"cannot read %1: %2"_s.arg(localFile, source.errorString())));
        if (got == 0)
            break;
        const ssize_t written =
            smbc_getFunctionWrite(m_context)(m_context, file.get(), block.constData(), size_t(got));
        if (written != got) {
            const int error = errno;
            return discard(fault(ShareFault::Failed, written < 0 ? qt_error_string(error)
                                                                 : u"the share took only part of a write"_s));
        }
    }
    if (file.close() != 0)
        return discard(fault(ShareFault::Failed, qt_error_string(errno)));

    // The library's rename replaces an existing file: where the server
    // refuses to rename over it, the library deletes it and renames again.
    // So a copy that must not replace first creates the name exclusively,
    // which the server refuses for a file of that name in any letter case,
    // and renames over its own empty file right after.
    const QByteArray targetUrl = url(*target);
    bool claimed = false;
    if (mode == ShareCopy::NewOnly) {
        Handle claim(m_context,
                     smbc_getFunctionOpen(m_context)(m_context, targetUrl.constData(),
                                                     O_WRONLY | O_CREAT | O_EXCL, 0644),
                     Handle::File);
        if (!claim.get()) {
            const int error = errno;
            if (error == EEXIST)
                return discard(fault(ShareFault::Exists, u"a file of that name is already there"_s));
            return discard(faultFromErrno(error));
        }
        claimed = true;
        if (claim.close() != 0) {
            const int error = errno;
            unlink(m_context, targetUrl.constData());
            return discard(faultFromErrno(error));
        }
    }
    // EEXIST is left when the library's delete failed.
    if (smbc_getFunctionRename(m_context)(m_context, temporaryUrl.constData(), m_context,
                                          targetUrl.constData()) != 0) {
        const int error = errno;
        if (claimed)
            unlink(m_context, targetUrl.constData());
        if (error == EEXIST)
            return discard(fault(ShareFault::Failed, u"%1 is in use or read-only"_s.arg(name)));
        return discard(faultFromErrno(error));
    }
    return {};
}
