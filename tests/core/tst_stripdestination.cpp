/*
 * Checks the pure functions that turn a strip's address, data path and host prefix into network
 * destinations, and that judge path text before it is used. stripDestinations builds a first
 * destination from a StripInfo, and a second one when the data path passes stricter checks.
 * parseSharePath splits a UNC path into host, share and the remaining parts, and can rebuild it as
 * text or as an smb URL. The other helpers decide whether a list path lies on the strip's own
 * host, whether a key can name a file, and whether a folder entry is a leftover temporary of a
 * given file.
 */
#include "core/lists/stripdestination.h"
#include "core/pictures/picturekeys.h"
#include "core/shares/sharepath.h"
#include "core/shares/sharetempname.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestStripDestination : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void destinations_data();
    void destinations();
    void sharePaths_data();
    void sharePaths();
    void smbUrls();
    void listPathOnOwnHost_data();
    void listPathOnOwnHost();
    void fileKeys_data();
    void fileKeys();
    void temporaryNames_data();
    void temporaryNames();
};

void TestStripDestination::destinations_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("dataPath");
    QTest::addColumn<QString>("first");  // "" when refused
    QTest::addColumn<QString>("second"); // "" when there is none

    QTest::newRow("default share") << u"\\\\STRIP7"_s << u"\\Data\\Strip\\"_s << u"\\\\STRIP7\\PelkoData\\"_s
                                   << u"\\\\STRIP7\\Data\\Strip\\"_s;
    QTest::newRow("rusko, any case") << u"\\\\STRIP7"_s << u"\\rUsKoDaTa\\"_s << u"\\\\STRIP7\\RuskoData\\"_s
                                     << u"\\\\STRIP7\\rUsKoDaTa\\"_s;
    // An IP address serves as the host just as a name does.
    QTest::newRow("rusko deeper") << u"\\\\10.0.0.8"_s << u"\\Share\\RUSKODATA\\x\\"_s
                                  << u"\\\\10.0.0.8\\RuskoData\\"_s << u"\\\\10.0.0.8\\Share\\RUSKODATA\\x\\"_s;
    // The second destination needs a data path that starts and ends with a backslash and holds no
    // "..", drive, forward slash or second host, and the root alone is refused too. A failing data
    // path drops only the second destination.
    QTest::newRow("empty data path: first only") << u"\\\\STRIP7"_s << QString() << u"\\\\STRIP7\\PelkoData\\"_s
                                                  << QString();
    QTest::newRow("no trailing backslash: first only")
        << u"\\\\STRIP7"_s << u"\\PelkoData"_s << u"\\\\STRIP7\\PelkoData\\"_s << QString();
    QTest::newRow("no leading backslash: first only")
        << u"\\\\STRIP7"_s << u"PelkoData\\"_s << u"\\\\STRIP7\\PelkoData\\"_s << QString();
    QTest::newRow("dot-dot: first only") << u"\\\\STRIP7"_s << u"\\PelkoData\\..\\"_s
                                         << u"\\\\STRIP7\\PelkoData\\"_s << QString();
    QTest::newRow("drive: first only") << u"\\\\STRIP7"_s << u"\\C:\\Data\\"_s << u"\\\\STRIP7\\PelkoData\\"_s
                                       << QString();
    QTest::newRow("slash: first only") << u"\\\\STRIP7"_s << u"\\Data/x\\"_s << u"\\\\STRIP7\\PelkoData\\"_s
                                       << QString();
    QTest::newRow("a second host: first only") << u"\\\\STRIP7"_s << u"\\\\OTHER\\share\\"_s
                                               << u"\\\\STRIP7\\PelkoData\\"_s << QString();
    QTest::newRow("root only: first only") << u"\\\\STRIP7"_s << u"\\"_s << u"\\\\STRIP7\\PelkoData\\"_s
                                           << QString();
    // The prefix must be two backslashes and a single host name, with no share, ".." or slash.
    // Otherwise nothing is produced at all.
    QTest::newRow("empty prefix refused") << QString() << u"\\Data\\"_s << QString() << QString();
    QTest::newRow("drive prefix refused") << u"C:"_s << u"\\Data\\"_s << QString() << QString();
    QTest::newRow("local path refused") << u"/home"_s << u"\\Data\\"_s << QString() << QString();
    QTest::newRow("single backslash refused") << u"\\STRIP7"_s << u"\\Data\\"_s << QString() << QString();
    QTest::newRow("prefix with share refused") << u"\\\\STRIP7\\c$"_s << u"\\Data\\"_s << QString() << QString();
    QTest::newRow("dot-dot host refused") << u"\\\\.."_s << u"\\Data\\"_s << QString() << QString();
    QTest::newRow("slash host refused") << u"\\\\a/b"_s << u"\\Data\\"_s << QString() << QString();
}

void TestStripDestination::destinations()
{
    QFETCH(QString, prefix);
    QFETCH(QString, dataPath);
    QFETCH(QString, first);
    QFETCH(QString, second);

    StripInfo info{u"10.0.0.8"_s, dataPath, prefix};
    const std::optional<StripDestinations> found = stripDestinations(info);
    if (first.isEmpty()) {
        QVERIFY(!found);
        return;
    }
    QVERIFY(found);
    QCOMPARE(found->first, first);
    // A missing second destination compares as an empty string, matching the empty column.
    QCOMPARE(found->second.value_or(QString()), second);
}

void TestStripDestination::sharePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("share");
    QTest::addColumn<QStringList>("rest");
    QTest::addColumn<bool>("isFolder");

    // A path is \\host\share followed by its parts, and a trailing backslash, or nothing after the
    // share, marks a folder.
    QTest::newRow("file") << u"\\\\host\\share\\a\\b.kpx"_s << true << u"host"_s << u"share"_s
                          << QStringList{u"a"_s, u"b.kpx"_s} << false;
    QTest::newRow("folder") << u"\\\\host\\share\\a\\"_s << true << u"host"_s << u"share"_s
                            << QStringList{u"a"_s} << true;
    QTest::newRow("share only") << u"\\\\192.168.1.20\\PelkoData"_s << true << u"192.168.1.20"_s
                                << u"PelkoData"_s << QStringList{} << true;
    // Dotted hosts are checked as IPv4 addresses, and each part must be 0 to 255. So 256 and 999
    // are refused, and the host 12 is refused as well.
    QTest::newRow("address at its top")
        << u"\\\\255.255.255.255\\s"_s << true << u"255.255.255.255"_s << u"s"_s << QStringList{} << true;
    QTest::newRow("address past its top")
        << u"\\\\10.0.0.256\\s"_s << false << QString() << QString() << QStringList{} << false;
    QTest::newRow("blank and hash in names") << u"\\\\h\\s\\my list #1.kpx"_s << true << u"h"_s << u"s"_s
                                             << QStringList{u"my list #1.kpx"_s} << false;
    // Refused inputs include a missing or single leading backslash, an empty host, share or part,
    // "." and "..", and forward slashes. Also refused are a drive-like share, wildcard and control
    // characters, a leading hyphen or a blank in the host, local paths and the empty string.
    for (const auto &bad : {u"\\host\\share"_s, u"host\\share"_s, u"\\\\host"_s, u"\\\\host\\"_s,
                            u"\\\\\\share\\a"_s, u"\\\\host\\share\\\\a"_s, u"\\\\host\\share\\..\\a"_s,
                            u"\\\\host\\share\\.\\a"_s, u"\\\\host\\share\\a/b"_s, u"\\\\host\\C:\\a"_s,
                            u"\\\\host\\share\\a*"_s, u"\\\\host\\share\\a\nb"_s, u"\\\\999.1.1.1\\s"_s, u"\\\\12\\s"_s,
                            u"\\\\-host\\s"_s, u"\\\\ho st\\s"_s, u"/tmp/x"_s, QString()})
        QTest::newRow(qPrintable(u"refused " + bad)) << bad << false << QString() << QString() << QStringList{}
                                                     << false;
}

void TestStripDestination::sharePaths()
{
    QFETCH(QString, path);
    QFETCH(bool, valid);

    const std::optional<SharePath> parsed = parseSharePath(path);
    QCOMPARE(parsed.has_value(), valid);
    if (!valid)
        return;
    QTEST(parsed->host, "host");
    QTEST(parsed->share, "share");
    QTEST(parsed->rest, "rest");
    QTEST(parsed->isFolder, "isFolder");
    // Rebuilding reproduces the input, trailing backslash included, and share-only paths are left
    // out of this check.
    if (!parsed->rest.isEmpty())
        QCOMPARE(parsed->toString(), path);
}

void TestStripDestination::smbUrls()
{
    const SharePath path = *parseSharePath(u"\\\\STRIP7\\Pelko Data\\Graphics\\Pix\\Doe#Jane%20é.bmp"_s);
    // Backslashes become slashes, and each part is percent-encoded as UTF-8. The blank becomes
    // %20, # becomes %23, and a literal % becomes %25, so %20 in a name turns into %2520, while é
    // becomes %C3%A9. A port goes straight after the host.
    QCOMPARE(path.toSmbUrl(), u"smb://STRIP7/Pelko%20Data/Graphics/Pix/Doe%23Jane%2520%C3%A9.bmp"_s);
    QCOMPARE(path.toSmbUrl(4450), u"smb://STRIP7:4450/Pelko%20Data/Graphics/Pix/Doe%23Jane%2520%C3%A9.bmp"_s);
}

void TestStripDestination::listPathOnOwnHost_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("allowed");

    // A path is allowed only when its host matches the prefix's host, ignoring case, or the
    // address 10.0.0.8. It must also name a file below a share, with no "..".
    QTest::newRow("prefix host") << u"\\\\STRIP7\\PelkoData\\list.dat"_s << true;
    QTest::newRow("prefix host, other case") << u"\\\\strip7\\PelkoData\\list.dat"_s << true;
    QTest::newRow("registered address") << u"\\\\10.0.0.8\\PelkoData\\x\\list.dat"_s << true;
    QTest::newRow("other host") << u"\\\\STRIP8\\PelkoData\\list.dat"_s << false;
    QTest::newRow("other address") << u"\\\\10.0.0.9\\PelkoData\\list.dat"_s << false;
    QTest::newRow("local path") << u"C:\\PelkoData\\list.dat"_s << false;
    QTest::newRow("unix path") << u"/etc/passwd"_s << false;
    QTest::newRow("dot-dot") << u"\\\\STRIP7\\PelkoData\\..\\list.dat"_s << false;
    QTest::newRow("folder") << u"\\\\STRIP7\\PelkoData\\"_s << false;
    QTest::newRow("share only") << u"\\\\STRIP7\\PelkoData"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestStripDestination::listPathOnOwnHost()
{
    QFETCH(QString, path);
    const StripInfo info{u"10.0.0.8"_s, u"\\PelkoData\\"_s, u"\\\\STRIP7"_s};
    QTEST(isStripListPathAllowed(path, info), "allowed");
}

void TestStripDestination::fileKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("usable");

    QTest::newRow("name") << u"DoeJane"_s << true;
    QTest::newRow("blanks and dots") << u"Club A. B"_s << true;
    // The empty key is accepted, "." and ".." are refused, and three dots are an ordinary name.
    // Path separators and control characters such as tab and DEL are refused.
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("dot") << u"."_s << false;
    QTest::newRow("dot-dot") << u".."_s << false;
    QTest::newRow("three dots") << u"..."_s << true;
    QTest::newRow("slash") << u"../x"_s << false;
    QTest::newRow("backslash") << u"..\\x"_s << false;
    QTest::newRow("tab") << u"a\tb"_s << false;
    QTest::newRow("delete") << u"a\x7f"_s << false;
    // Names Qt reads as its resources, outside every folder.
    QTest::newRow("colon first") << u":x"_s << false;
    QTest::newRow("colon alone") << u":"_s << false;
    QTest::newRow("resource root") << u":/x"_s << false;
    // A colon after the first character is allowed.
    QTest::newRow("colon inside") << u"A:B"_s << true;
}

void TestStripDestination::fileKeys()
{
    QFETCH(QString, key);
    QTEST(isUsableFileKey(key), "usable");
}

void TestStripDestination::temporaryNames_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("ours"); // a temporary of photo.jpg, removed as a leftover

    // Whatever temporaryNameFor produces must be recognised, which keeps the two functions in
    // step.
    QTest::newRow("made for it") << temporaryNameFor(u"photo.jpg") << true;
    // A match is "~", the file name, ".smtmp-" and exactly six lowercase letters or digits,
    // compared without regard to ASCII case.
    QTest::newRow("written so") << u"~photo.jpg.smtmp-k3x9qz"_s << true;
    QTest::newRow("other letter case") << u"~PHOTO.JPG.SMTMP-K3X9QZ"_s << true;
    QTest::newRow("random part all digits") << u"~photo.jpg.smtmp-241217"_s << true;
    // A user's files, however close: deleting one would lose a picture.
    QTest::newRow("another first character") << u"Xphoto.jpg.smtmp-k3x9qz"_s << false;
    QTest::newRow("no tilde") << u"photo.jpg.smtmp-k3x9qz"_s << false;
    QTest::newRow("another file's") << u"~photo.jpg2.smtmp-k3x9qz"_s << false;
    QTest::newRow("shorter suffix") << u"~photo.jpg.smtmp-k3x9q"_s << false;
    QTest::newRow("longer suffix") << u"~photo.jpg.smtmp-k3x9qz7"_s << false;
    QTest::newRow("suffix outside our letters") << u"~photo.jpg.smtmp-k3x9q_"_s << false;
    // Under Unicode case folding, U+212A folds to k and U+017F folds to s. Names using them are
    // still refused, so only ASCII case is ignored.
    QTest::newRow("a letter that only folds to ours") << u"~photo.jpg.smtmp-k3x9q\u212A"_s << false;
    // Without the mark, whatever follows the name.
    QTest::newRow("unmarked, six letters") << u"~photo.jpg.backup"_s << false;
    QTest::newRow("unmarked, six digits") << u"~photo.jpg.241217"_s << false;
    // Even six letters and digits, the shape of a real suffix, do not count without the ".smtmp-"
    // mark.
    QTest::newRow("unmarked, as earlier versions wrote") << u"~photo.jpg.k3x9qz"_s << false;
    QTest::newRow("mark without its dot") << u"~photo.jpgsmtmp-k3x9qz"_s << false;
    QTest::newRow("mark misspelt") << u"~photo.jpg.smtnp-k3x9qz"_s << false;
    QTest::newRow("mark in a letter that only folds to it") << u"~photo.jpg.\u017Fmtmp-k3x9qz"_s << false;
}

void TestStripDestination::temporaryNames()
{
    QFETCH(QString, entry);
    QTEST(isTemporaryNameOf(entry, u"photo.jpg"), "ours");
}

QTEST_GUILESS_MAIN(TestStripDestination)
#include "tst_stripdestination.moc"
