// What every ShareAccess promises, checked on every kind with one table of
// cases: a local folder standing in for the shares, libsmbclient against a
// private Samba server, and this PC's own folders by absolute path (a LAN
// place may be one). Each case prepares and checks the files on disk, behind
// the share, so every kind meets exactly the same state.
#include "core/shares/localshareaccess.h"
#include "platform/smbshareaccess.h"
#include "support/filebytes.h"
#include "support/missingcomponent.h"
#include "support/sambaserver.h"
#include "support/sharefaultnames.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Lets ShareCopy serve as a column type in copyFile_data.
Q_DECLARE_METATYPE(ShareCopy)

using namespace Qt::StringLiterals;
using testfiles::fileBytes;
using testfiles::writeBytes;

namespace {

// Every data table repeats its rows once for each name here; openAccess turns the name into a
// backend.
const QStringList Backends = {u"local"_s, u"smb"_s, u"folder"_s};

// The same size and seed always give the same bytes, so a row can compare what arrives with what
// it wrote.
QByteArray patternBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// Creates the entries under `folder`: "a/b.txt" a file of a few bytes,
// "a/sub/" a folder.
bool createEntries(const QString &folder, const QStringList &entries)
{
    // Entries are made in list order, and a file's parent folders are created with it, so
    // "Lists/Sub/c.txt" needs no separate "Lists/Sub/" entry. Each file holds its own entry name
    // as UTF-8: createEntries(lists, {"a.txt"}) writes the bytes "a.txt", which linksLeadNowhere
    // reads back.
    for (const QString &entry : entries) {
        const QString path = folder + u'/' + entry;
        if (entry.endsWith(u'/')) {
            if (!QDir().mkpath(path))
                return false;
        } else if (!QDir().mkpath(QFileInfo(path).path()) || !writeBytes(path, entry.toUtf8())) {
            return false;
        }
    }
    return true;
}

// Hidden entries count too, and the names are sorted case-insensitively, so the result does not
// depend on the order the file system returns.
QStringList entriesOf(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace

// Each row runs against a freshly emptied share folder (init) and a fresh access object
// (OPEN_ACCESS), and cleanup drops that object again.
class TestShareAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void listFolder_data();
    void listFolder();
    void listingOverTheCapIsRefused_data();
    void listingOverTheCapIsRefused();
    void copyFile_data();
    void copyFile();
    void copyRemovesOnlyItsOwnLeftovers_data();
    void copyRemovesOnlyItsOwnLeftovers();
    void copyFails_data();
    void copyFails();
    void readFile_data();
    void readFile();
    void refusedPaths_data();
    void refusedPaths();
    void linksLeadNowhere_data();
    void linksLeadNowhere();
    void localMissingHostIsUnreachable();

private:
    // Opens m_access of the row's kind; false when the row must be skipped.
    bool openAccess(const QString &backend);
    // Host part of the UNC paths; the "folder" kind does not use it, since sharePath builds an
    // absolute path for it.
    QString host(const QString &backend) const;
    QString shareOnDisk(const QString &backend) const; // behind "PelkoData"
    QString sharePath(const QString &backend, const QString &rest) const
    {
        if (backend == u"folder")
            return m_folderRoot.path() + u'/' + QString(rest).replace(u'\\', u'/');
        return u"\\\\"_s + host(backend) + u'\\' + rest;
    }

    // Holds one folder per host and a folder per share under it, as "strip7/pelkodata" in
    // shareOnDisk.
    QTemporaryDir m_localRoot;
    // Given to the "folder" kind as its place; the folders right under it serve as the shares.
    QTemporaryDir m_folderRoot;
    // Source files for the copies and the targets of the links, outside every share.
    QTemporaryDir m_sources;
    SambaServer m_samba;
    QString m_sambaMissing; // why there is no server, for the skip
    std::unique_ptr<ShareAccess> m_access;
    QString m_backend;
    // Read by openAccess, so a test changes it before OPEN_ACCESS; cleanup restores the default.
    qsizetype m_maxListingEntries = kMaxShareListingEntries; // for the next openAccess()
};

// The Samba server starts only when nothing is missing for it; otherwise every smb row skips with
// m_sambaMissing as the reason.
void TestShareAccess::initTestCase()
{
    QVERIFY(m_localRoot.isValid());
    QVERIFY(m_folderRoot.isValid());
    QVERIFY(m_sources.isValid());
    m_sambaMissing = SambaServer::unavailableReason();
    if (m_sambaMissing.isEmpty())
        QVERIFY2(m_samba.start(), qPrintable(m_samba.errorString()));
}

// m_backend is set even when false is returned, and cleanup reads it.
bool TestShareAccess::openAccess(const QString &backend)
{
    m_backend = backend;
    if (backend == u"local") {
        m_access = std::make_unique<LocalShareAccess>(m_localRoot.path(), m_maxListingEntries);
        return true;
    }
    if (backend == u"folder") {
        // The place as a LAN place is given: the folders below it are the share's.
        m_access = std::make_unique<LocalShareAccess>(
            LocalShareAccess::LocalFolders{m_folderRoot.path() + u'/'}, m_maxListingEntries);
        return true;
    }
    // Only the smb kind can be missing.
    if (!m_sambaMissing.isEmpty())
        return false;
    m_access = std::make_unique<SmbShareAccess>(m_samba.port(), m_maxListingEntries);
    return true;
}

QString TestShareAccess::host(const QString &backend) const
{
    // The local folders are named in other letter case than the paths use.
    return backend == u"local" ? u"STRIP7"_s : u"127.0.0.1"_s;
}

// The two local kinds keep the share in lower case while the paths say "PelkoData", so every
// lookup through them must ignore letter case.
QString TestShareAccess::shareOnDisk(const QString &backend) const
{
    if (backend == u"folder")
        return m_folderRoot.filePath(u"pelkodata"_s);
    return backend == u"local" ? m_localRoot.filePath(u"strip7/pelkodata"_s)
                               : m_samba.shareFolder(u"PelkoData"_s);
}

// Runs before every row: each share folder is removed with all it holds and made again, the smb
// one only when its server runs.
void TestShareAccess::init()
{
    const QStringList folders = {shareOnDisk(u"local"_s), shareOnDisk(u"folder"_s),
                                 m_sambaMissing.isEmpty() ? shareOnDisk(u"smb"_s) : QString()};
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
    }
}

void TestShareAccess::cleanup()
{
    // Whatever the case did, every file and folder it opened on the server
    // is closed again while the client still runs.
    if (m_backend == u"smb" && m_access)
        QCOMPARE(m_samba.openShareFiles(), QStringList());
    // Dropped only after the open-file check above, which needs the client still connected.
    m_access.reset();
    m_backend.clear();
    m_maxListingEntries = kMaxShareListingEntries;
}

// On a mismatch the backend's own words say what went wrong.
#define COMPARE_FAULT(result, expected)                                                                      \
    do {                                                                                                     \
        if ((result).fault != (expected))                                                                    \
            qWarning("detail: %s", qPrintable((result).detail));                                             \
        QCOMPARE((result).fault, (expected));                                                                \
    } while (false)

// When openAccess returns false the row is skipped with the missing-component reason instead of
// failing.
#define OPEN_ACCESS(backend)                                                                                 \
    do {                                                                                                     \
        if (!openAccess(backend))                                                                            \
            SKIP_MISSING_COMPONENT(m_sambaMissing);                                                          \
    } while (false)

void TestShareAccess::listFolder_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("disk");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<ShareFault>("fault");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");

    const QStringList lists = {u"Lists/a.txt"_s, u"Lists/B.TXT"_s, u"Lists/Sub/"_s, u"Lists/Sub/c.txt"_s};
    // Only direct children are listed: "Sub/c.txt" lies one level deeper and must not appear.
    const QStringList listed = {u"a.txt"_s, u"B.TXT"_s};
    const QStringList sub = {u"Sub"_s};
    for (const QString &b : Backends) {
        // The byte array must outlive n, which points into it while addRow formats the row name.
        const QByteArray name = b.toUtf8();
        const char *n = name.constData();
        QTest::addRow("%s: files and folders apart", n)
            << b << lists << u"PelkoData\\Lists\\"_s << ShareFault::None << listed << sub;
        QTest::addRow("%s: any letter case", n)
            << b << lists << u"pelkodata\\LISTS\\"_s << ShareFault::None << listed << sub;
        QTest::addRow("%s: no closing backslash", n)
            << b << lists << u"PelkoData\\Lists"_s << ShareFault::None << listed << sub;
        QTest::addRow("%s: share itself", n)
            << b << QStringList{u"top.txt"_s, u"Lists/"_s} << u"PelkoData\\"_s << ShareFault::None
            << QStringList{u"top.txt"_s} << QStringList{u"Lists"_s};
        QTest::addRow("%s: empty folder", n) << b << QStringList{u"Empty/"_s} << u"PelkoData\\Empty\\"_s
                                             << ShareFault::None << QStringList() << QStringList();
        // A missing folder, a file named as a folder and an unknown share all give NotFound.
        QTest::addRow("%s: missing folder", n) << b << lists << u"PelkoData\\Nothing\\"_s << ShareFault::NotFound
                                               << QStringList() << QStringList();
        QTest::addRow("%s: a file is no folder", n) << b << lists << u"PelkoData\\Lists\\a.txt\\"_s
                                                    << ShareFault::NotFound << QStringList() << QStringList();
        QTest::addRow("%s: missing share", n)
            << b << lists << u"NoSuchShare\\"_s << ShareFault::NotFound << QStringList() << QStringList();
    }
}

void TestShareAccess::listFolder()
{
    QFETCH(QString, backend);
    QFETCH(QStringList, disk);
    QFETCH(QString, folder);
    QFETCH(ShareFault, fault);
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    OPEN_ACCESS(backend);
    QVERIFY(createEntries(shareOnDisk(backend), disk));

    const ShareListing listing = m_access->listFolder(sharePath(backend, folder));
    COMPARE_FAULT(listing.result, fault);
    // A detail text must be present exactly when there is a fault.
    QCOMPARE(listing.result.detail.isEmpty(), fault == ShareFault::None);
    QCOMPARE(listing.files, files);
    QCOMPARE(listing.folders, folders);
}

void TestShareAccess::listingOverTheCapIsRefused_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("disk"); // under PelkoData/Big, with a cap of four entries
    QTest::addColumn<ShareFault>("fault");

    const QStringList four = {u"a.jpg"_s, u"b.jpg"_s, u"c.jpg"_s, u"Sub/"_s};
    for (const QString &b : Backends) {
        const QByteArray name = b.toUtf8();
        const char *n = name.constData();
        // "." and ".." are no entries of the folder.
        QTest::addRow("%s: at the cap", n) << b << four << ShareFault::None;
        QTest::addRow("%s: a file over", n) << b << four + QStringList{u"d.jpg"_s} << ShareFault::TooLarge;
        QTest::addRow("%s: a folder over", n) << b << four + QStringList{u"Sub2/"_s} << ShareFault::TooLarge;
    }
}

void TestShareAccess::listingOverTheCapIsRefused()
{
    QFETCH(QString, backend);
    QFETCH(QStringList, disk);
    QFETCH(ShareFault, fault);
    // Set before OPEN_ACCESS, since the cap is handed to the backend when it is built.
    m_maxListingEntries = 4;
    OPEN_ACCESS(backend);
    QVERIFY(createEntries(shareOnDisk(backend) + u"/Big"_s, disk));

    // Refused whole, not cut short: a part would look like all there is.
    const ShareListing listing = m_access->listFolder(sharePath(backend, u"PelkoData\\Big\\"_s));
    COMPARE_FAULT(listing.result, fault);
    const qsizetype listed = listing.files.size() + listing.folders.size();
    // Either every entry or none: four entries at the cap give 4, five give 0 with TooLarge.
    QCOMPARE(listed, fault == ShareFault::None ? disk.size() : 0);
}

void TestShareAccess::copyFile_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<ShareCopy>("mode");
    QTest::addColumn<ShareFault>("fault"); // Exists: the existing file stays as it was

    const ShareCopy replace = ShareCopy::Replace;
    const ShareCopy newOnly = ShareCopy::NewOnly;
    const ShareFault none = ShareFault::None;
    for (const QString &b : Backends) {
        const QByteArray name = b.toUtf8();
        const char *n = name.constData();
        QTest::addRow("%s: new file", n) << b << QString() << u"photo.jpg"_s << 1000 << replace << none;
        QTest::addRow("%s: empty file", n) << b << QString() << u"photo.jpg"_s << 0 << replace << none;
        // 2 * 65536 is 131072 bytes; with 3 * 65536 + 7 the sizes end exactly on and just past a
        // multiple of 65536.
        QTest::addRow("%s: two whole blocks", n)
            << b << QString() << u"photo.jpg"_s << 2 * 65536 << replace << none;
        QTest::addRow("%s: several blocks", n)
            << b << QString() << u"photo.jpg"_s << 3 * 65536 + 7 << replace << none;
        // The file already there holds 300000 bytes, so replacing it with 70000 must also drop the
        // old tail.
        QTest::addRow("%s: replaces a longer file", n)
            << b << u"photo.jpg"_s << u"photo.jpg"_s << 70000 << replace << none;
        QTest::addRow("%s: replaces it in other case", n)
            << b << u"PHOTO.JPG"_s << u"photo.jpg"_s << 5000 << replace << none;
        QTest::addRow("%s: name that needs encoding", n)
            << b << QString() << u"Pelé kuva #1 100%.jpg"_s << 5000 << replace << none;
        QTest::addRow("%s: new only, nothing there", n)
            << b << QString() << u"photo.jpg"_s << 3 * 65536 + 7 << newOnly << none;
        QTest::addRow("%s: new only keeps the file of the name", n)
            << b << u"photo.jpg"_s << u"photo.jpg"_s << 5000 << newOnly << ShareFault::Exists;
        // Another fencer's picture, to the share the same name.
        QTest::addRow("%s: new only keeps it in other case", n)
            << b << u"LanAndFtp.bmp"_s << u"lanandftp.bmp"_s << 5000 << newOnly << ShareFault::Exists;
    }
}

void TestShareAccess::copyFile()
{
    QFETCH(QString, backend);
    QFETCH(QString, existing);
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(ShareCopy, mode);
    QFETCH(ShareFault, fault);
    OPEN_ACCESS(backend);
    const QString folder = shareOnDisk(backend) + u"/Pics"_s;
    QVERIFY(QDir().mkpath(folder));
    // Longer than any new file, so old bytes left over after a copy would show in the comparison.
    const QByteArray old(300000, 'x');
    if (!existing.isEmpty())
        QVERIFY(writeBytes(folder + u'/' + existing, old));
    const QString source = m_sources.filePath(u"source.bin"_s);
    // The size doubles as the seed, so each row writes its own content.
    const QByteArray bytes = patternBytes(size, quint32(size));
    QVERIFY(writeBytes(source, bytes));

    // The path says "pics" while the folder was made as "Pics", so the folder lookup must ignore
    // letter case.
    const ShareResult result =
        m_access->copyFileTo(source, sharePath(backend, u"PelkoData\\pics\\"_s + name), mode);
    COMPARE_FAULT(result, fault);
    // One file under the name (in whichever case the share keeps), holding
    // the new bytes or, where it must stay, the old ones; no temporary left
    // beside it.
    const QStringList entries = entriesOf(folder);
    // Exactly one entry: no temporary beside it and no second file in other letter case.
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().compare(name, Qt::CaseInsensitive), 0);
    if (fault == ShareFault::Exists) {
        QVERIFY(!result.detail.isEmpty());
        // Under NewOnly the file keeps its own name, case and old 300000 bytes.
        QCOMPARE(entries.first(), existing);
        QCOMPARE(fileBytes(folder + u'/' + existing), old);
    } else {
        QVERIFY2(result.ok(), qPrintable(result.detail));
        QCOMPARE(fileBytes(folder + u'/' + entries.first()), bytes);
    }
}

void TestShareAccess::copyRemovesOnlyItsOwnLeftovers_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString &b : Backends)
        QTest::newRow(qPrintable(b)) << b;
}

void TestShareAccess::copyRemovesOnlyItsOwnLeftovers()
{
    QFETCH(QString, backend);
    OPEN_ACCESS(backend);
    const QString folder = shareOnDisk(backend) + u"/Pics"_s;
    // Two temporaries of cut copies of photo.jpg, then look-alikes that
    // belong to other files or to nobody: copies a user made, and the
    // unmarked temporaries of earlier versions.
    const QStringList theirs = {
        u"~photo.jpg.old"_s,         u"~photo.jpg2.smtmp-ab12cd"_s, u"~photo.jpg.smtmp-ab12cd.tmp"_s,
        u"~photo.jpg.smtmp-ab12c"_s, u"photo.jpg.smtmp-ab12cd"_s,   u"Xphoto.jpg.smtmp-ab12cd"_s,
        u"~photo.jpg.backup"_s,      u"~photo.jpg.241217"_s,        u"~photo.jpg.ab12cd"_s};
    // Only the last two must be removed: both are "~photo.jpg.smtmp-" plus six characters, in any
    // letter case, and each entry of theirs differs from that pattern in one part.
    QVERIFY(createEntries(folder,
                          theirs + QStringList{u"~photo.jpg.smtmp-ab12cd"_s, u"~PHOTO.JPG.SMTMP-zz99yy"_s}));
    const QString source = m_sources.filePath(u"source.bin"_s);
    QVERIFY(writeBytes(source, "new"));

    const ShareResult result =
        m_access->copyFileTo(source, sharePath(backend, u"PelkoData\\Pics\\photo.jpg"_s), ShareCopy::Replace);
    QVERIFY2(result.ok(), qPrintable(result.detail));
    // The look-alikes untouched, plus the new photo.jpg.
    QStringList expected = theirs + QStringList{u"photo.jpg"_s};
    expected.sort(Qt::CaseInsensitive);
    QCOMPARE(entriesOf(folder), expected);
}

void TestShareAccess::copyFails_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("sourceExists");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<ShareFault>("fault");

    for (const QString &b : Backends) {
        const QByteArray name = b.toUtf8();
        const char *n = name.constData();
        QTest::addRow("%s: missing folder", n)
            << b << true << u"PelkoData\\Nothing\\a.txt"_s << ShareFault::NotFound;
        QTest::addRow("%s: missing share", n) << b << true << u"NoSuchShare\\a.txt"_s << ShareFault::NotFound;
        QTest::addRow("%s: missing local file", n)
            << b << false << u"PelkoData\\a.txt"_s << ShareFault::Failed;
    }
}

void TestShareAccess::copyFails()
{
    QFETCH(QString, backend);
    QFETCH(bool, sourceExists);
    QFETCH(QString, destination);
    QFETCH(ShareFault, fault);
    OPEN_ACCESS(backend);
    // source.bin is always written, so the rows differ only in which path is handed over.
    const QString source = m_sources.filePath(sourceExists ? u"source.bin"_s : u"missing.bin"_s);
    QVERIFY(writeBytes(m_sources.filePath(u"source.bin"_s), "bytes"));

    const ShareResult result =
        m_access->copyFileTo(source, sharePath(backend, destination), ShareCopy::Replace);
    COMPARE_FAULT(result, fault);
    QVERIFY(!result.detail.isEmpty());
    // A failed copy leaves the share as init made it: empty, with no partial or temporary file.
    QCOMPARE(entriesOf(shareOnDisk(backend)), QStringList());
}

void TestShareAccess::readFile_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("size"); // of Lists/data.bin; -1 for none
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("cap");
    QTest::addColumn<ShareFault>("fault");

    const QString file = u"PelkoData\\Lists\\data.bin"_s;
    for (const QString &b : Backends) {
        const QByteArray name = b.toUtf8();
        const char *n = name.constData();
        QTest::addRow("%s: whole file", n) << b << 5000 << file << 10000 << ShareFault::None;
        QTest::addRow("%s: exactly the cap", n) << b << 5000 << file << 5000 << ShareFault::None;
        QTest::addRow("%s: one byte over the cap", n) << b << 5001 << file << 5000 << ShareFault::TooLarge;
        // 200003 bytes fit under 1 << 20 (1048576), and in the next row 200000 bytes are refused
        // even though the first 150000 fit.
        QTest::addRow("%s: several blocks", n) << b << 200003 << file << (1 << 20) << ShareFault::None;
        QTest::addRow("%s: over the cap after blocks", n)
            << b << 200000 << file << 150000 << ShareFault::TooLarge;
        QTest::addRow("%s: empty file", n) << b << 0 << file << 0 << ShareFault::None;
        // A cap of 0 still reads an empty file but refuses a file of one byte.
        QTest::addRow("%s: any byte over a cap of 0", n) << b << 1 << file << 0 << ShareFault::TooLarge;
        QTest::addRow("%s: any letter case", n)
            << b << 100 << u"PELKODATA\\lists\\DATA.BIN"_s << 100 << ShareFault::None;
        QTest::addRow("%s: missing file", n) << b << -1 << file << 100 << ShareFault::NotFound;
        QTest::addRow("%s: a folder is no file", n)
            << b << 100 << u"PelkoData\\Lists"_s << 100 << ShareFault::NotFound;
    }
}

void TestShareAccess::readFile()
{
    QFETCH(QString, backend);
    QFETCH(int, size);
    QFETCH(QString, path);
    QFETCH(int, cap);
    QFETCH(ShareFault, fault);
    OPEN_ACCESS(backend);
    const QString lists = shareOnDisk(backend) + u"/Lists"_s;
    QVERIFY(QDir().mkpath(lists));
    // Size -1 writes no file; std::max keeps the byte count at 0 for it, and -1 as a seed is
    // unused.
    const QByteArray bytes = patternBytes(std::max(size, 0), quint32(size));
    if (size >= 0)
        QVERIFY(writeBytes(lists + u"/data.bin"_s, bytes));

    const ShareRead read = m_access->readFile(sharePath(backend, path), cap);
    COMPARE_FAULT(read.result, fault);
    // Any fault leaves the bytes empty rather than partly read.
    QCOMPARE(read.bytes, fault == ShareFault::None ? bytes : QByteArray());
}

void TestShareAccess::refusedPaths_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("path");    // HOST stands for the backend's host
    QTest::addColumn<bool>("folderPath"); // refused only for files

    // Each of these must be BadPath for listing, reading and copying alike.
    const QStringList refused = {
        u""_s,
        u"PelkoData\\a.txt"_s,
        u"C:\\PelkoData\\a.txt"_s,
        u"\\\\HOST"_s,
        u"\\\\HOST\\PelkoData\\..\\a.txt"_s,
        u"\\\\HOST\\PelkoData\\Lists\\\\a.txt"_s,
        u"\\\\HOST\\PelkoData\\a*.txt"_s,
        u"\\\\HOST\\PelkoData\\Lists/a.txt"_s,
        u"\\\\HOST\\PelkoData\\a.txt:stream"_s,
        u"//HOST/PelkoData/a.txt"_s,
        u"\\\\bad host\\PelkoData\\a.txt"_s,
    };
    for (const QString &b : {u"local"_s, u"smb"_s}) {
        for (const QString &path : refused)
            QTest::addRow("%s: \"%s\"", qPrintable(b), qPrintable(path)) << b << path << false;
        // These name folders: listing them is not checked, but reading them or copying to them
        // must be BadPath.
        for (const QString &path : {u"\\\\HOST\\PelkoData\\Lists\\"_s, u"\\\\HOST\\PelkoData"_s})
            QTest::addRow("%s: folder \"%s\"", qPrintable(b), qPrintable(path)) << b << path << true;
    }
    // This PC's folders: ROOT stands for the absolute folder behind them.
    const QStringList refusedHere = {
        u""_s,
        u"PelkoData/a.txt"_s,
        u":/PelkoData/a.txt"_s,
        u"\\\\127.0.0.1\\PelkoData\\a.txt"_s,
        u"ROOT/PelkoData/../PelkoData/a.txt"_s,
        u"ROOT/PelkoData/./a.txt"_s,
        u"ROOT/PelkoData/Lists/a\tb.txt"_s,
    };
    for (const QString &path : refusedHere)
        QTest::addRow("folder: \"%s\"", qPrintable(path)) << u"folder"_s << path << false;
    for (const QString &path : {u"ROOT/PelkoData/Lists/"_s, u"/"_s})
        QTest::addRow("folder: folder \"%s\"", qPrintable(path)) << u"folder"_s << path << true;
}

void TestShareAccess::refusedPaths()
{
    QFETCH(QString, backend);
    QFETCH(QString, path);
    QFETCH(bool, folderPath);
    OPEN_ACCESS(backend);
    // The replacement is case-sensitive, so "bad host" keeps its lower-case word and stays an
    // invalid host name.
    path.replace(u"HOST"_s, host(backend));
    // ROOT appears only in the "folder" rows.
    path.replace(u"ROOT"_s, m_folderRoot.path());
    QVERIFY(createEntries(shareOnDisk(backend), {u"Lists/a.txt"_s}));
    const QString source = m_sources.filePath(u"source.bin"_s);
    QVERIFY(writeBytes(source, "bytes"));

    // Folder paths are valid for listing, so only the other rows check it.
    if (!folderPath)
        QCOMPARE(m_access->listFolder(path).result.fault, ShareFault::BadPath);
    QCOMPARE(m_access->readFile(path, 100).result.fault, ShareFault::BadPath);
    QCOMPARE(m_access->copyFileTo(source, path, ShareCopy::Replace).fault, ShareFault::BadPath);
    // After all three calls the share still holds only Lists/a.txt: nothing was made on a refused
    // path.
    QCOMPARE(entriesOf(shareOnDisk(backend)), QStringList{u"Lists"_s});
    QCOMPARE(entriesOf(shareOnDisk(backend) + u"/Lists"_s), QStringList{u"a.txt"_s});
}

void TestShareAccess::linksLeadNowhere_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString &b : Backends)
        QTest::newRow(qPrintable(b)) << b;
}

void TestShareAccess::linksLeadNowhere()
{
    // Whoever can write to the place can make links to any file of this PC:
    // none is listed as a file or folder, read, entered or written through.
    QFETCH(QString, backend);
    OPEN_ACCESS(backend);
    const QString lists = shareOnDisk(backend) + u"/Lists"_s;
    QVERIFY(createEntries(lists, {u"a.txt"_s}));
    const QString privateFile = m_sources.filePath(u"private.txt"_s);
    const QString privateFolder = m_sources.filePath(u"private"_s);
    QVERIFY(writeBytes(privateFile, "private"));
    QVERIFY(createEntries(privateFolder, {u"secret.txt"_s}));
    // Three links inside the share: to a private file, to a file that does not exist, and to a
    // private folder.
    QVERIFY(QFile::link(privateFile, lists + u"/leak.txt"_s));
    QVERIFY(QFile::link(m_sources.filePath(u"nothing.txt"_s), lists + u"/dangling.txt"_s));
    QVERIFY(QFile::link(privateFolder, lists + u"/Out"_s));
    const QString source = m_sources.filePath(u"source.bin"_s);
    QVERIFY(writeBytes(source, "bytes"));

    const ShareListing listing = m_access->listFolder(sharePath(backend, u"PelkoData\\Lists\\"_s));
    COMPARE_FAULT(listing.result, ShareFault::None);
    QCOMPARE(listing.files, QStringList{u"a.txt"_s});
    QCOMPARE(listing.folders, QStringList());
    // This PC's folders name their links; a share server keeps its own.
    if (backend != u"smb")
        QCOMPARE(listing.links, (QStringList{u"dangling.txt"_s, u"leak.txt"_s, u"Out"_s}));
    // Reading through the file link and through the folder link must both fail and return no
    // bytes.
    for (const QString &path : {u"PelkoData\\Lists\\leak.txt"_s, u"PelkoData\\Lists\\Out\\secret.txt"_s}) {
        const ShareRead read = m_access->readFile(sharePath(backend, path), 100);
        QVERIFY2(!read.result.ok(), qPrintable(path));
        QCOMPARE(read.bytes, QByteArray());
    }
    // Entering the folder link fails both for listing and for copying into it.
    QVERIFY(!m_access->listFolder(sharePath(backend, u"PelkoData\\Lists\\Out\\"_s)).result.ok());
    QVERIFY(
        !m_access
             ->copyFileTo(source, sharePath(backend, u"PelkoData\\Lists\\Out\\new.txt"_s), ShareCopy::Replace)
             .ok());
    // NewOnly onto the link names must fail; writing through the dangling link would create
    // nothing.txt outside the share, which is checked below not to exist.
    for (const QString &name : {u"leak.txt"_s, u"dangling.txt"_s}) {
        const QString path = sharePath(backend, u"PelkoData\\Lists\\"_s + name);
        QVERIFY2(!m_access->copyFileTo(source, path, ShareCopy::NewOnly).ok(), qPrintable(name));
    }
    // The targets of the links are exactly as before.
    QCOMPARE(fileBytes(privateFile), "private");
    QCOMPARE(entriesOf(privateFolder), QStringList{u"secret.txt"_s});
    QVERIFY(!QFileInfo::exists(m_sources.filePath(u"nothing.txt"_s)));
    // The plain file beside them reads as ever.
    QCOMPARE(m_access->readFile(sharePath(backend, u"PelkoData\\Lists\\a.txt"_s), 100).bytes, "a.txt");
}

// No folder for STRIP9 exists under the local root, so the host itself counts as unreachable, not
// just the share as missing.
void TestShareAccess::localMissingHostIsUnreachable()
{
    OPEN_ACCESS(u"local"_s);
    const QString source = m_sources.filePath(u"source.bin"_s);
    QVERIFY(writeBytes(source, "bytes"));
    QCOMPARE(m_access->listFolder(u"\\\\STRIP9\\PelkoData\\"_s).result.fault, ShareFault::Unreachable);
    QCOMPARE(m_access->readFile(u"\\\\STRIP9\\PelkoData\\a.txt"_s, 100).result.fault,
             ShareFault::Unreachable);
    QCOMPARE(m_access->copyFileTo(source, u"\\\\STRIP9\\PelkoData\\a.txt"_s, ShareCopy::Replace).fault,
             ShareFault::Unreachable);
}

QTEST_GUILESS_MAIN(TestShareAccess)
#include "tst_shareaccess.moc"
