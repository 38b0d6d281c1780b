/*
 * Checks the two FTP listing parsers, machine form (MLSD) and long form (Unix or Windows style).
 * Each splits raw listing bytes into file names and folder names and flags a listing that holds
 * more names than a given limit. The table test runs each listing with a limit of 1000 and expects
 * no flag; the last test builds five-entry listings and tries limits of 3 and 5.
 */
#include "core/pictures/ftplisting.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestFtpListing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listings_data();
    void listings();
    void namesBeyondTheLimitAreRefused();
};

void TestFtpListing::listings_data()
{
    QTest::addColumn<bool>("machine");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");

    // The expected MLSD results are these. The current and parent entries are dropped, and fact
    // names and the type value match in any letter case. The name starts after the single space
    // that ends the facts, so extra spaces and semicolons stay in it. Symlinks and entries without
    // a type are left out, a bare LF ends a line as CRLF does, and raw UTF-8 bytes become the
    // matching Unicode name with "#" and "%" untouched.
    QTest::newRow("MLSD") << true
                          << QByteArray(
                                 "type=cdir;modify=20240101120000; /pix\r\n"
                                 "type=pdir;modify=20240101120000; ..\r\n"
                                 "modify=20240101120000;perm=el;size=4096;type=dir;unique=1; Uploads\r\n"
                                 "Type=DIR;Size=0; Old Ones\r\n"
                                 "size=1234;type=file; a b.jpg\r\n"
                                 "type=file;size=9;  two leading.jpg\r\n"
                                 "TYPE=File; odd;name=x.jpg\r\n"
                                 "type=OS.unix=symlink;size=7; link.jpg\r\n"
                                 "size=5; no type.jpg\r\n"
                                 "type=file;size=3; \xc3\x89lodie #2 100%.jpg\n"
                                 "no facts line\r\n")
                          << QStringList{u"a b.jpg"_s, u" two leading.jpg"_s, u"odd;name=x.jpg"_s,
                                         u"Élodie #2 100%.jpg"_s}
                          << QStringList{u"Uploads"_s, u"Old Ones"_s};
    // Only the names "." and ".." are dropped; other names starting with a dot are kept as files.
    QTest::newRow("MLSD dot entries")
        << true << QByteArray("type=dir; .\r\ntype=dir; ..\r\ntype=file; .hidden\r\n")
        << QStringList{u".hidden"_s} << QStringList{};
    // Empty input gives two empty lists and no flag.
    QTest::newRow("empty") << true << QByteArray() << QStringList{} << QStringList{};

    // The expected Unix results are these. The total line is skipped and "." is dropped. Names are
    // read after the time-or-year column, so inner spaces, an extra leading space and a name that
    // starts like a year and time all survive. A line with no group column and a month in
    // non-ASCII bytes still parse. A link is listed as a file under the name before " -> ", and a
    // character device is left out.
    QTest::newRow("Unix")
        << false
        << QByteArray("total 12\r\n"
                      "drwxr-xr-x   2 ftp      ftp          4096 Dec 17 15:31 Uploads\r\n"
                      "drwxr-xr-x   2 ftp      ftp          4096 Jan  1  2023 Old Ones\r\n"
                      "drwxr-xr-x   2 ftp      ftp          4096 Jan  1  2023 .\r\n"
                      "-rw-r--r--   1 ftp      ftp          1234 Dec 17 15:31 a b.jpg\r\n"
                      "-rw-r--r--   1 ftp      ftp             9 Dec 17 15:31  leading.jpg\r\n"
                      "-rw-r--r--   1 1001     1001            9 Dec 17 15:31 2024 12:00.jpg\r\n"
                      "-rw-r--r--   1 ftp                    512 Mar  3 09:05 no group.jpg\r\n"
                      "-rw-r--r--   1 ftp      ftp            77 d\xc3\xa9"
                      "c.  3 09:05 "
                      "\xc3\x89lodie.jpg\r\n"
                      "lrwxrwxrwx   1 ftp      ftp            10 Dec 17 15:31 link.jpg -> a b.jpg\n"
                      "crw-rw-rw-   1 root     root       1,   3 Dec 17 15:31 null\r\n")
        << QStringList{u"a b.jpg"_s,      u" leading.jpg"_s, u"2024 12:00.jpg"_s,
                       u"no group.jpg"_s, u"Élodie.jpg"_s,   u"link.jpg"_s}
        << QStringList{u"Uploads"_s, u"Old Ones"_s};
    // In the Windows form <DIR> marks a folder and a size marks a file. Two- and four-digit years
    // and 12- or 24-hour times all parse, and a line in neither form is skipped.
    QTest::newRow("Windows") << false
                             << QByteArray("01-02-24  10:15AM       <DIR>          Uploads\r\n"
                                           "12-31-2023  23:59       <DIR>          Old Ones\r\n"
                                           "01-02-24  10:15PM                 1234 a b.jpg\r\n"
                                           "01-02-24  09:00AM                    0 #1 100%.jpg\r\n"
                                           "garbage line\r\n")
                             << QStringList{u"a b.jpg"_s, u"#1 100%.jpg"_s}
                             << QStringList{u"Uploads"_s, u"Old Ones"_s};
}

void TestFtpListing::listings()
{
    QFETCH(bool, machine);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);

    // A limit of 1000 is far above any row's count, so tooMany must stay false.
    const FtpFolderEntries entries =
        machine ? parseMachineListing(bytes, 1000) : parseLongListing(bytes, 1000);
    QCOMPARE(entries.files, files);
    QCOMPARE(entries.folders, folders);
    QVERIFY(!entries.tooMany);
}

void TestFtpListing::namesBeyondTheLimitAreRefused()
{
    QByteArray machine;
    QByteArray longList;
    for (int i = 0; i < 5; ++i) {
        machine += "type=file; f" + QByteArray::number(i) + "\r\n";
        longList += "-rw-r--r-- 1 ftp ftp 1 Jan  1 12:00 f" + QByteArray::number(i) + "\r\n";
    }
    // With a limit of 3 both parsers set tooMany and keep exactly three files out of five.
    for (const FtpFolderEntries &entries : {parseMachineListing(machine, 3), parseLongListing(longList, 3)}) {
        QVERIFY(entries.tooMany);
        QCOMPARE(entries.files.size(), 3);
    }
    // A limit equal to the count is not exceeded, so five names under a limit of 5 leave the flag
    // clear.
    QVERIFY(!parseMachineListing(machine, 5).tooMany);
    QVERIFY(!parseLongListing(longList, 5).tooMany);
}

QTEST_GUILESS_MAIN(TestFtpListing)
#include "tst_ftplisting.moc"
