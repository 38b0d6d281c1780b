/*
 * Tests StripListTransfer by dropping lists from the lists folder onto a strip PC's share and
 * recalling a strip's list back into the editor, against FakeShares reached through ShareWorker
 * and FakeShareAccess. Before every test function and data row, init builds a new ListsFixture,
 * share and worker, plus a transfer whose UI callbacks record every message, question and copying
 * or wait toggle into the member lists. A test sets up folders and files, calls dropList or
 * recallList, and waits for finished through runToEnd. It then checks the share's recorded calls
 * and files, the recorded UI traffic and the editor's rows. Refused requests are checked without
 * waiting, because they leave no job behind. The last test follows a club name holding a comma
 * through every entry point to the saved and re-read database files.
 */
#include "core/database/databasefiles.h"
#include "core/database/databasereader.h"
#include "core/database/importer.h"
#include "core/lists/listfile.h"
#include "core/lists/listoperations.h"
#include "core/lists/striplistfile.h"
#include "core/lists/striptransfer.h"
#include "core/shares/memorysecretstore.h"
#include "core/shares/sharelogins.h"
#include "core/shares/shareworker.h"
#include "listsfixture.h"
#include "support/fakeshareaccess.h"
#include "support/filebytes.h"
#include "support/striplistwriter.h"

#include <QDir>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Each private slot is one Qt test; a slot with a matching _data slot runs once per data row, and
// init and cleanup wrap every run.
class TestStripTransfer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void dropCopiesListPicturesAndLogos();
    void destinationChoice_data();
    void destinationChoice();
    void dropRefusedBeforeAnyCopy_data();
    void dropRefusedBeforeAnyCopy();
    void capitalExtensionCopiedNotLoaded();
    void unusableListCopiesNothing_data();
    void unusableListCopiesNothing();
    void failedCopiesNamed();
    void stripThatGoesAwayIsNotAskedAgain();
    void emptyRowsCopyNothing();
    void secondTransferRefusedWhileOneRuns();
    void listGoesToTheStripInWindows1252_data();
    void listGoesToTheStripInWindows1252();
    void recallFillsRows();
    void recallWithoutCompetitorsRefillsHeldRecords();
    void failedRecallChangesNothing_data();
    void failedRecallChangesNothing();
    void shareLogins_data();
    void shareLogins();
    void commaNeverReachesTheDatabaseFiles_data();
    void commaNeverReachesTheDatabaseFiles();

private:
    // One title and text pair, captured as a UI callback received it, in call order.
    struct Shown
    {
        QString title;
        QString text;
    };

    // Blocks until the transfer under test emits finished or five seconds pass.
    bool runToEnd();
    // Builds a filled competitor with the given names and the club used as both name and
    // abbreviation.
    Competitor competitor(const QString &last, const QString &first, const QString &club) const;
    // Writes a three-row list of the given tournament type into the lists folder.
    void writeList(const QString &name, int type);

    std::unique_ptr<ListsFixture> m_fx;
    // Shared so that FakeShareAccess inside the worker and the test both see the same folders,
    // files and call log.
    std::shared_ptr<FakeShares> m_shares;
    std::unique_ptr<ShareWorker> m_worker;
    std::unique_ptr<StripListTransfer> m_transfer;
    QList<Shown> m_messages;
    QList<Shown> m_questions;
    // One entry per showCopying call, so {true, false} means the copy indicator was shown once and
    // then hidden.
    QList<bool> m_copyingShown;
    QList<bool> m_waitShown;
    // What the confirm callback returns; reset to true in init, so a test declines only by setting
    // it.
    bool m_answer = true;
};

namespace {

// Host prefix of the strip; joined with the default data path it gives kD2.
const QString kStripHost = u"\\\\STRIP7"_s;
// The share folder under the host, the first destination a drop tries.
const QString kD1 = u"\\\\STRIP7\\PelkoData\\"_s;
const QString kD2 = u"\\\\STRIP7\\Data\\Pelko\\"_s;
// Path of the strip's list on the share, handed to recallList.
const QString kListPath = u"\\\\STRIP7\\PelkoData\\Strip.lst"_s;

// Strip address, data path and host prefix, in the order StripInfo takes them; the default data
// path ends in a backslash, which destinationChoice shows is needed for the second destination.
StripInfo stripInfo(const QString &dataPath = u"\\Data\\Pelko\\"_s)
{
    return {u"10.0.0.7"_s, dataPath, kStripHost};
}

// A list file's lines as another tool might write them, in either encoding.
QByteArray listText(const CompetitorTable &table, const QString &tail, TextEncoding encoding)
{
    // Each value of each of the kEditorRows slots goes on its own line in double quotes with CRLF,
    // so empty slots still write their lines; the caller's tail adds anything after the rows, such
    // as the tournament type line.
    QString text;
    for (int slot = 0; slot < kEditorRows; ++slot) {
        for (const QString &value : listFileValues(table[slot]))
            text += u'"' + value + u"\"\r\n"_s;
    }
    text += tail;
    return encoding == TextEncoding::Utf8 ? text.toUtf8() : cp1252::encode(text);
}

// Answers Skip to the club extraction question, so an import or a database read never waits on a
// prompt.
class SkippingProgress final : public ImportProgress
{
public:
    ClubExtractionAnswer askClubExtraction() override { return ClubExtractionAnswer::Skip; }
};

// Counts the transfer's temporary list files in the system temp folder; comparing counts before
// and after a drop shows none were left behind.
int temporaryListCount()
{
    return int(QDir(QDir::tempPath()).entryList({u"stripmonitor-list-*"_s}, QDir::Files).size());
}

} // namespace

void TestStripTransfer::init()
{
    m_fx = std::make_unique<ListsFixture>();
    m_shares = std::make_shared<FakeShares>();
    // FakeShareAccess holds the same m_shares, so everything the worker does lands in the test's
    // call log.
    m_worker = std::make_unique<ShareWorker>(std::make_unique<FakeShareAccess>(m_shares));
    m_messages.clear();
    m_questions.clear();
    m_copyingShown.clear();
    m_waitShown.clear();
    m_answer = true;
    // Every callback records into the member lists, and confirm returns m_answer, so each test
    // reads back exactly what the user would have seen.
    StripTransferUi ui;
    ui.showMessage = [this](const QString &title, const QString &text) {
        m_messages.append({title, text});
    };
    ui.confirm = [this](const QString &title, const QString &text) {
        m_questions.append({title, text});
        return m_answer;
    };
    ui.showCopying = [this](bool on) {
        m_copyingShown.append(on);
    };
    ui.showWait = [this](bool on) {
        m_waitShown.append(on);
    };
    ui.defaultCountry = [] {
        return DefaultCountryChoice{};
    };
    // No ShareLogins is passed here; only shareLogins builds its own transfer with one.
    m_transfer = std::make_unique<StripListTransfer>(*m_fx->editor, *m_worker, nullptr, ui);
}

void TestStripTransfer::cleanup()
{
    // The transfer was built on a reference to the worker, so it goes first; the fixture is
    // replaced by the next init.
    m_transfer.reset();
    m_worker.reset();
}

bool TestStripTransfer::runToEnd()
{
    // The spy is made after the transfer was started, so this relies on finished arriving later
    // through the event loop; the busy check then confirms the transfer let go of its job.
    QSignalSpy finished(m_transfer.get(), &StripListTransfer::finished);
    return finished.wait(5000) && !m_transfer->isBusy();
}

Competitor TestStripTransfer::competitor(const QString &last, const QString &first, const QString &club) const
{
    Competitor c;
    c.lastName = last;
    c.firstName = first;
    c.clubName = club;
    c.clubAbrev = club;
    c.countryCode = u"FRA"_s;
    // Zero marks the record as filled, so transfers and list writers treat the slot as a
    // competitor.
    c.isEmpty = 0;
    return c;
}

void TestStripTransfer::writeList(const QString &name, int type)
{
    CompetitorTable table;
    table[0] = competitor(u"Smith"_s, u"John"_s, u"CA"_s);
    // The middle name makes row 0's picture key SmithJohnA, while rows 0 and 2 share club CA,
    // which gives the doubled logo copy checked in dropCopiesListPicturesAndLogos.
    table[0].middleName = u"A"_s;
    table[1] = competitor(u"Doe"_s, u"Jane"_s, u"TB"_s);
    table[2] = competitor(u"Roe"_s, u"Rita"_s, u"CA"_s);
    // A QVERIFY in this void helper only returns from the helper; the test is still marked failed,
    // and the caller goes on.
    QVERIFY(testfiles::writeBytes(m_fx->folders.listsFolder() + name, writeListFile(table, type)));
}

// A full drop: one confirm question, the list copied to kD1, each row's picture and logo copied
// into Graphics\Pix, and the list loaded into the editor.
void TestStripTransfer::dropCopiesListPicturesAndLogos()
{
    writeList(u"semi.kpx"_s, 4);
    ListsFixture::touch(m_fx->folders.fencerImagesFolder() + u"SmithJohnA.jpg"_s);
    ListsFixture::touch(m_fx->folders.fencerImagesFolder() + u"DoeJane.bmp"_s);
    ListsFixture::touch(m_fx->folders.clubLogosFolder() + u"CA.png"_s);
    ListsFixture::touch(m_fx->folders.clubLogosFolder() + u"TB.gif"_s);
    m_shares->addFolder(kD1);
    // The pictures folder must already exist on the share; the drop copies into it.
    m_shares->addFolder(kD1 + u"Graphics\\Pix\\"_s);

    m_transfer->dropList(u"7"_s, stripInfo(), m_fx->folders.listsFolder(), u"semi.kpx"_s);
    QVERIFY(runToEnd());

    QCOMPARE(m_questions.size(), 1);
    QCOMPARE(m_questions[0].title, u"Copy to strip?"_s);
    // The question names the list, the strip caption and the strip's data path, not the share
    // folder that is used.
    QCOMPARE(m_questions[0].text, u"Copy semi.kpx to Strip 7 (\\Data\\Pelko\\) ?"_s);
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.value(0).text));
    QCOMPARE(m_copyingShown, (QList<bool>{true, false}));
    QVERIFY(m_shares->file(kD1 + u"semi.kpx"_s));
    for (const QString &name : {u"SmithJohnA.jpg"_s, u"DoeJane.bmp"_s, u"CA.png"_s, u"TB.gif"_s})
        QVERIFY2(m_shares->file(kD1 + u"Graphics\\Pix\\"_s + name), qPrintable(name));
    // Each logo once per row that has it: CA for rows 1 and 3.
    QCOMPARE(m_shares->calls().count(u"copy "_s + kD1 + u"Graphics\\Pix\\CA.png"_s), 2);
    // Rows show "Last, First Middle", so the empty middle name leaves a trailing space.
    QCOMPARE(m_fx->editor->row(1).name, u"Doe, Jane "_s);
    // Loading the dropped list also takes its tournament type, 4 as written.
    QCOMPARE(m_fx->editor->tournamentType(), 4);
}

void TestStripTransfer::destinationChoice_data()
{
    // Which of kD1 and kD2 exist on the share before the drop.
    QTest::addColumn<bool>("firstExists");
    QTest::addColumn<bool>("secondExists");
    QTest::addColumn<QString>("dataPath");
    QTest::addColumn<QString>("used"); // "" when the drop is refused
    QTest::addColumn<bool>("silent");  // the strip PC answers no call
    QTest::addColumn<int>("listings"); // of the strip's folders, asked on the share

    // With both present kD1 wins after one listing; with only kD2 a second listing finds it.
    QTest::newRow("both: the share folder") << true << true << u"\\Data\\Pelko\\"_s << kD1 << false << 1;
    QTest::newRow("second only") << false << true << u"\\Data\\Pelko\\"_s << kD2 << false << 2;
    // Without the trailing backslash the second destination is never listed: only one listing,
    // then refusal.
    QTest::newRow("second without its backslash")
        << false << true << u"\\Data\\Pelko"_s << QString() << false << 1;
    // Neither found after both listings: refused with Destination Path Error.
    QTest::newRow("neither") << false << false << u"\\Data\\Pelko\\"_s << QString() << false << 2;
    // Each ask of a host that does not answer costs the client's time-out.
    QTest::newRow("silent strip asked once")
        << true << true << u"\\Data\\Pelko\\"_s << QString() << true << 1;
}

void TestStripTransfer::destinationChoice()
{
    QFETCH(bool, firstExists);
    QFETCH(bool, secondExists);
    QFETCH(QString, dataPath);
    QFETCH(QString, used);
    QFETCH(bool, silent);
    QFETCH(int, listings);

    writeList(u"semi.kpx"_s, 4);
    if (firstExists)
        m_shares->addFolder(kD1);
    if (secondExists)
        m_shares->addFolder(kD2);
    if (silent)
        m_shares->goAwayAfter(0);
    // Snapshot to prove a refused drop leaves the editor as it was.
    const EditorRow before = m_fx->editor->row(0);

    m_transfer->dropList(u"7"_s, stripInfo(dataPath), m_fx->folders.listsFolder(), u"semi.kpx"_s);
    QVERIFY(runToEnd());

    // Counts folder listings the transfer asked the share for, as recorded by FakeShares.
    QCOMPARE(m_shares->calls().filter(u"list "_s).size(), listings);

    if (used.isEmpty()) {
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].title, u"Destination Path Error"_s);
        QCOMPARE(m_fx->editor->row(0), before);
        QVERIFY(m_copyingShown.isEmpty());
        // A refused drop copies nothing anywhere on the share.
        QVERIFY(m_shares->fileNames().isEmpty());
        return;
    }
    QVERIFY(m_shares->file(used + u"semi.kpx"_s));
    // No Graphics\Pix folder exists here and no pictures were touched, so only the list arrives.
    QCOMPARE(m_shares->fileNames().size(), 1);
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(m_fx->editor->row(0).name, u"Smith, John A"_s);
}

// Drops the transfer turns down before touching the share, each with the message it shows, if any.
void TestStripTransfer::dropRefusedBeforeAnyCopy_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("messageTitle"); // "" for no message

    // Caption "S" draws the strip number duplication message.
    QTest::newRow("duplicate strip number")
        << u"S"_s << kStripHost << u"10.0.0.7"_s << true << u"Strip Number duplication."_s;
    QTest::newRow("cancelled") << u"7"_s << kStripHost << u"10.0.0.7"_s << false << QString();
    // A strip with no address is dropped silently: no message and no share call.
    QTest::newRow("unregistered slot") << u"7"_s << kStripHost << QString() << true << QString();
    // A local drive prefix and an empty prefix are both refused as destination errors.
    QTest::newRow("local prefix") << u"7"_s << u"C:"_s << u"10.0.0.7"_s << true
                                  << u"Destination Path Error"_s;
    QTest::newRow("empty prefix") << u"7"_s << QString() << u"10.0.0.7"_s << true
                                  << u"Destination Path Error"_s;
}

void TestStripTransfer::dropRefusedBeforeAnyCopy()
{
    QFETCH(QString, caption);
    QFETCH(QString, prefix);
    QFETCH(QString, address);
    QFETCH(QString, messageTitle);
    // Only the cancelled row declines the confirm question.
    m_answer = QTest::currentDataTag() != "cancelled"_ba;

    writeList(u"semi.kpx"_s, 4);
    m_shares->addFolder(kD1);
    const EditorRow before = m_fx->editor->row(0);

    m_transfer->dropList(caption, StripInfo{address, u"\\Data\\"_s, prefix}, m_fx->folders.listsFolder(),
                         u"semi.kpx"_s);
    // No share job starts for these drops, so a short wait lets queued work run instead of waiting
    // for finished.
    QTest::qWait(50);

    QVERIFY(!m_transfer->isBusy());
    QCOMPARE(m_messages.size(), messageTitle.isEmpty() ? 0 : 1);
    if (!messageTitle.isEmpty())
        QCOMPARE(m_messages[0].title, messageTitle);
    // Refusal comes before any listing, so the share's call log stays empty.
    QVERIFY(m_shares->calls().isEmpty());
    QCOMPARE(m_fx->editor->row(0), before);
}

// An upper-case extension is still copied to the strip, but the editor keeps its row, so loading
// into the editor follows the lower-case extension and copying does not.
void TestStripTransfer::capitalExtensionCopiedNotLoaded()
{
    writeList(u"SEMI.KPX"_s, 4);
    m_shares->addFolder(kD1);
    m_shares->addFolder(kD1 + u"Graphics\\Pix\\"_s);
    const EditorRow before = m_fx->editor->row(0);

    m_transfer->dropList(u"7"_s, stripInfo(), m_fx->folders.listsFolder(), u"SEMI.KPX"_s);
    QVERIFY(runToEnd());

    QVERIFY(m_shares->file(kD1 + u"SEMI.KPX"_s));
    QCOMPARE(m_fx->editor->row(0), before);
    QVERIFY(m_messages.isEmpty());
}

// Lists the transfer rejects from the local side, before asking anything; says is the reason the
// message must contain.
void TestStripTransfer::unusableListCopiesNothing_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("bytes"); // the list file's, when it exists
    QTest::addColumn<QString>("says");

    CompetitorTable table;
    table[0] = competitor(u"Roe"_s, u"Rita"_s, u"CA"_s);
    const QByteArray list = writeListFile(table, 4);
    QTest::newRow("larger than 1 MB")
        << u"huge.kpx"_s << true << QByteArray(list + QByteArray(1024 * 1024, ' ')) << u"is larger than 1 MB"_s;
    QTest::newRow("empty") << u"empty.kpx"_s << true << QByteArray() << u"is empty"_s;
    // The first 100 bytes of a valid list, cutting it inside its records.
    QTest::newRow("cut off") << u"cut.kpx"_s << true << list.left(100)
                             << u"ends before its last competitor"_s;
    // The file is never written, so opening it fails.
    QTest::newRow("gone from the folder")
        << u"gone.kpx"_s << false << QByteArray() << u"could not be opened"_s;
    // A readable file, but its name would reach outside the strip's folder.
    QTest::newRow("name leaves the folder") << u"a\\..\\..\\evil.kpx"_s << true << list
                                            << u"The list name \"a\\..\\..\\evil.kpx\" cannot be used"_s;
}

void TestStripTransfer::unusableListCopiesNothing()
{
    QFETCH(QString, fileName);
    QFETCH(bool, exists);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);

    if (exists)
        QVERIFY(testfiles::writeBytes(m_fx->folders.listsFolder() + fileName, bytes));
    // Rows held before the drop, whose pictures must not travel either.
    m_fx->editor->addToList({u"Smith, John A"_s, u"Club A"_s, u"France"_s}, {});
    ListsFixture::touch(m_fx->folders.fencerImagesFolder() + u"SmithJohnA.jpg"_s);
    ListsFixture::touch(m_fx->folders.clubLogosFolder() + u"CA.png"_s);
    // Both destination folders exist, so nothing but the list itself can cause the refusal.
    m_shares->addFolder(kD1);
    m_shares->addFolder(kD1 + u"Graphics\\Pix\\"_s);
    // Both the held records and the shown row are compared after the refusal.
    const CompetitorTable before = m_fx->editor->competitors();
    const EditorRow rowBefore = m_fx->editor->row(0);

    m_transfer->dropList(u"7"_s, stripInfo(), m_fx->folders.listsFolder(), fileName);

    // Refused at once: no question, no job for the share worker.
    QVERIFY(!m_transfer->isBusy());
    QCOMPARE(m_questions.size(), 0);
    // Exactly one message, titled, naming the file and its reason, and ending with the strip
    // caption.
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].title, u"Copy to strip"_s);
    QVERIFY2(m_messages[0].text.contains(fileName), qPrintable(m_messages[0].text));
    QVERIFY2(m_messages[0].text.contains(says), qPrintable(m_messages[0].text));
    QVERIFY2(m_messages[0].text.endsWith(u"Nothing was copied to Strip 7."_s),
             qPrintable(m_messages[0].text));
    QVERIFY(m_shares->calls().isEmpty());
    QVERIFY(m_copyingShown.isEmpty());
    QCOMPARE(m_fx->editor->competitors(), before);
    QCOMPARE(m_fx->editor->row(0), rowBefore);
}

// A copy that fails is named with its error in one message, while the other files are still
// copied.
void TestStripTransfer::failedCopiesNamed()
{
    writeList(u"semi.kpx"_s, 4);
    ListsFixture::touch(m_fx->folders.fencerImagesFolder() + u"DoeJane.bmp"_s);
    ListsFixture::touch(m_fx->folders.clubLogosFolder() + u"CA.png"_s);
    m_shares->addFolder(kD1);
    m_shares->addFolder(kD1 + u"Graphics\\Pix\\"_s);
    // FakeShares fails any copy of this name, giving the "disk full" text the message must carry.
    m_shares->failCopiesNamed(u"CA.png"_s);

    m_transfer->dropList(u"7"_s, stripInfo(), m_fx->folders.listsFolder(), u"semi.kpx"_s);
    QVERIFY(runToEnd());

    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages[0].text.contains(u"Strip 7"_s));
    QVERIFY(m_messages[0].text.contains(u"CA.png: disk full"_s));
    QVERIFY(!m_messages[0].text.contains(u"DoeJane.bmp"_s));
    QVERIFY(m_shares->file(kD1 + u"Graphics\\Pix\\DoeJane.bmp"_s));
    // The copy indicator is shown and hidden once, even with a failure in between.
    QCOMPARE(m_copyingShown, (QList<bool>{true, false}));
}

// Once the share stops answering, the remaining files are reported as not tried instead of each
// being attempted.
void TestStripTransfer::stripThatGoesAwayIsNotAskedAgain()
{
    writeList(u"semi.kpx"_s, 4);
    ListsFixture::touch(m_fx->folders.fencerImagesFolder() + u"DoeJane.bmp"_s);
    ListsFixture::touch(m_fx->folders.clubLogosFolder() + u"CA.png"_s);
    m_shares->addFolder(kD1);
    m_shares->addFolder(kD1 + u"Graphics\\Pix\\"_s);
    // The listing and the list's copy, then nothing.
    m_shares->goAwayAfter(2);

    m_transfer->dropList(u"7"_s, stripInfo(), m_fx->folders.listsFolder(), u"semi.kpx"_s);
    QVERIFY(runToEnd());

    const QStringList copies = m_shares->calls().filter(u"copy "_s);
    QCOMPARE(copies.size(), 2); // the list, then the first picture only
    QCOMPARE(m_messages.size(), 1);
    // CA.png was never attempted, yet the message still names it with that reason.
    QVERIFY(m_messages[0].text.contains(u"not tried, the strip PC did not answer"_s));
    QVERIFY(m_messages[0].text.contains(u"CA.png"_s));
}

// Only three rows are filled, so the empty rows build empty picture and logo keys; none of those
// may be copied.
void TestStripTransfer::emptyRowsCopyNothing()
{
    writeList(u"semi.kpx"_s, 4);
    // Files an empty key would find: named by an extension alone.
    ListsFixture::touch(m_fx->folders.fencerImagesFolder() + u".bmp"_s);
    ListsFixture::touch(m_fx->folders.clubLogosFolder() + u".png"_s);
    m_shares->addFolder(kD1);
    m_shares->addFolder(kD1 + u"Graphics\\Pix\\"_s);

    m_transfer->dropList(u"7"_s, stripInfo(), m_fx->folders.listsFolder(), u"semi.kpx"_s);
    QVERIFY(runToEnd());
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(m_shares->calls().filter(u"Graphics\\Pix\\."_s), QStringList());
}

// While a drop runs, a recall and a second drop are each refused with a message, and neither asks
// the confirm question.
void TestStripTransfer::secondTransferRefusedWhileOneRuns()
{
    writeList(u"semi.kpx"_s, 4);
    m_shares->addFolder(kD1);
    QSemaphore held;
    // Every share call blocks on the semaphore, so the first drop stays busy for as long as the
    // test needs.
    m_shares->setBeforeCall([&held] { held.acquire(); });

    m_transfer->dropList(u"7"_s, stripInfo(), m_fx->folders.listsFolder(), u"semi.kpx"_s);
    // The confirm question was answered synchronously, so the drop is already holding its job.
    QVERIFY(m_transfer->isBusy());
    m_transfer->recallList(u"7"_s, stripInfo(), kListPath);
    m_transfer->dropList(u"7"_s, stripInfo(), m_fx->folders.listsFolder(), u"semi.kpx"_s);
    // One message each for the refused recall and the refused drop; the single question is the
    // first drop's.
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_questions.size(), 1);

    // The hook is cleared first so later calls do not block; releasing 100 permits frees any call
    // already waiting.
    m_shares->setBeforeCall({});
    held.release(100);
    QVERIFY(runToEnd());
    QVERIFY(m_shares->file(kD1 + u"semi.kpx"_s));
}

void TestStripTransfer::listGoesToTheStripInWindows1252_data()
{
    // Whether the list file is UTF-8 and, if so, whether it starts with the byte order mark.
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<bool>("mark");
    QTest::newRow("Windows-1252, as it is") << false << false;
    QTest::newRow("UTF-8") << true << false;
    QTest::newRow("UTF-8 with its mark") << true << true;
}

// The strip PCs read lists in Windows-1252: a list another tool saved as
// UTF-8 reaches the strip written again in it, by the rule of every writer.
void TestStripTransfer::listGoesToTheStripInWindows1252()
{
    QFETCH(bool, utf8);
    QFETCH(bool, mark);

    // As written, and as Windows-1252 holds it (the strip's bytes).
    CompetitorTable table;
    // Row 0 uses only letters Windows-1252 has, so its fitted form is the same.
    table[0] = competitor(u"M\u00fcller"_s, u"J\u00f6rg"_s, u"CA"_s);
    CompetitorTable fitted = table;
    // Polish letters that Windows-1252 lacks fit as their plain Latin letters.
    table[1] = competitor(u"\u015awi\u0105tek"_s, u"\u0141ukasz"_s, u"Klub Szermierczy Wis\u0142a"_s);
    fitted[1] = competitor(u"Swiatek"_s, u"Lukasz"_s, u"Klub Szermierczy Wisla"_s);
    // Chinese characters become their romanized forms, in the names and in the short name.
    table[2] = competitor(u"\u738b"_s, u"\u4f1f"_s, u"CA"_s);
    table[2].shortName = u"\u738b\u4f1f"_s;
    fitted[2] = competitor(u"wang"_s, u"wei"_s, u"CA"_s);
    fitted[2].shortName = u"wang wei"_s;
    // The tail "4" is the tournament type line; the optional three bytes are the UTF-8 byte order
    // mark.
    const QByteArray bytes = (mark ? "\xef\xbb\xbf"_ba : QByteArray()) +
                             listText(utf8 ? table : fitted, u"\"4\"\r\n"_s,
                                      utf8 ? TextEncoding::Utf8 : TextEncoding::Windows1252);
    QVERIFY(testfiles::writeBytes(m_fx->folders.listsFolder() + u"mixed.kpx"_s, bytes));
    m_shares->addFolder(kD1);
    const int temporaries = temporaryListCount();

    m_transfer->dropList(u"7"_s, stripInfo(), m_fx->folders.listsFolder(), u"mixed.kpx"_s);
    QVERIFY(runToEnd());

    const std::optional<QByteArray> onShare = m_shares->file(kD1 + u"mixed.kpx"_s);
    QVERIFY(onShare);
    // A Windows-1252 list goes byte for byte; a UTF-8 one written again.
    QCOMPARE(*onShare, utf8 ? writeListFile(fitted, 4) : bytes);
    // Whatever came in, the strip's copy reads back as Windows-1252.
    QCOMPARE(detectTextEncoding(*onShare), TextEncoding::Windows1252);
    // No temporary list file is left behind, including for the rewritten UTF-8 list.
    QCOMPARE(temporaryListCount(), temporaries);

    // The editor holds the list as loaded, and says which names changed.
    QCOMPARE(m_fx->editor->row(0).name, u"M\u00fcller, J\u00f6rg "_s);
    QCOMPARE(m_fx->editor->row(1).name, u"Swiatek, Lukasz "_s);
    QCOMPARE(m_fx->editor->row(2).name, u"wang, wei "_s);
    // Only a UTF-8 list has names that change on the way, so only it reports them.
    QCOMPARE(m_messages.size(), utf8 ? 1 : 0);
    if (utf8) {
        QCOMPARE(m_messages[0].title, u"Names changed"_s);
        QVERIFY2(m_messages[0].text.contains(u"\n\"\u738b\" as \"wang\""_s), qPrintable(m_messages[0].text));
    }
}

// Recall reads the strip's list into the editor's records and rows, and adds new fencers to the
// database.
void TestStripTransfer::recallFillsRows()
{
    CompetitorTable table;
    table[0] = competitor(u"Doe"_s, u"Jane"_s, u"TB"_s);
    table[3] = competitor(u"New"_s, u"Person"_s, u"Club Z"_s);
    // Slot 16 is held but shown in no editor row, as the loop below proves.
    table[16] = competitor(u"Spare"_s, u"Seventeenth"_s, u"CA"_s);
    StripListWriter writer;
    writer.header(1);
    writer.table();
    for (const Competitor &c : table)
        writer.record(c);
    m_shares->putFile(kListPath, writer.bytes);
    // The recall must leave this type alone, although the strip list's header says 1.
    m_fx->editor->setTournamentType(5);

    m_transfer->recallList(u"7"_s, stripInfo(), kListPath);
    QVERIFY(runToEnd());

    QVERIFY(m_messages.isEmpty());
    QCOMPARE(m_waitShown, (QList<bool>{true, false}));
    QCOMPARE(m_fx->editor->row(0).name, u"Doe, Jane "_s);
    QCOMPARE(m_fx->editor->row(3).name, u"New, Person "_s);
    // The recalled competitor who was not in the database is added exactly once.
    QCOMPARE(m_fx->fencerCount(u"New, Person"_s), 1);
    QCOMPARE(m_fx->editor->competitors()[16].lastName, u"Spare"_s);
    for (int r = 0; r < kEditorRows; ++r)
        QVERIFY(!m_fx->editor->row(r).name.contains(u"Spare"_s));
    QCOMPARE(m_fx->editor->tournamentType(), 5);
}

// A strip list with no records leaves the held records in place and rebuilds the rows from them.
void TestStripTransfer::recallWithoutCompetitorsRefillsHeldRecords()
{
    // Set directly in the records, so row 2 shows Doe only if the recall rebuilds the rows.
    m_fx->editor->competitor(2) = competitor(u"Doe"_s, u"Jane"_s, u"TB"_s);
    StripListWriter writer;
    writer.header(0);
    writer.table();
    m_shares->putFile(kListPath, writer.bytes);

    m_transfer->recallList(u"7"_s, stripInfo(), kListPath);
    QVERIFY(runToEnd());

    QVERIFY(m_messages.isEmpty());
    QCOMPARE(m_fx->editor->row(2).name, u"Doe, Jane "_s);
}

// Recalls that fail, either on the share or before reaching it, and must leave the editor
// untouched.
void TestStripTransfer::failedRecallChangesNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("bytes"); // what the share holds at kListPath
    QTest::addColumn<bool>("reachesShare");

    // The header promises one record but the writer adds only one, without the rest of the table
    // the reader needs, so reading ends inside the records.
    StripListWriter cut;
    cut.header(1);
    cut.table();
    cut.record(competitor(u"Doe"_s, u"Jane"_s, u"TB"_s));
    QTest::newRow("ends in the records") << kListPath << cut.bytes << true;
    QTest::newRow("missing") << u"\\\\STRIP7\\PelkoData\\Other.lst"_s << cut.bytes << true;
    // Another host, a local path and an empty path are refused without any share call, so these
    // rows do not wait for finished.
    QTest::newRow("another host") << u"\\\\STRIP8\\PelkoData\\Strip.lst"_s << cut.bytes << false;
    QTest::newRow("local path") << u"/etc/passwd"_s << cut.bytes << false;
    QTest::newRow("nothing reported") << QString() << cut.bytes << false;
}

void TestStripTransfer::failedRecallChangesNothing()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, reachesShare);

    m_shares->putFile(kListPath, bytes);
    m_fx->editor->competitor(0) = competitor(u"Smith"_s, u"John"_s, u"CA"_s);
    const CompetitorTable before = m_fx->editor->competitors();
    const EditorRow rowBefore = m_fx->editor->row(0);

    m_transfer->recallList(u"7"_s, stripInfo(), path);
    if (reachesShare)
        QVERIFY(runToEnd());

    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages[0].text.contains(u"The editor was not changed."_s));
    QCOMPARE(m_fx->editor->competitors(), before);
    QCOMPARE(m_fx->editor->row(0), rowBefore);
    // A share call happens exactly in the rows expected to reach the share.
    QCOMPARE(!m_shares->calls().isEmpty(), reachesShare);
    QVERIFY(!m_transfer->isBusy());
}

void TestStripTransfer::shareLogins_data()
{
    // The keyring value keeps the user name and password on separate lines.
    QTest::addColumn<QString>("stored");   // "user\npassword" in the keyring, or ""
    QTest::addColumn<QString>("answered"); // "user\npassword", cut at the last line break; "" for Cancel
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("copied");

    QTest::newRow("asked once, then kept") << QString() << u"venue\nsecret"_s << 1 << true;
    QTest::newRow("stored login, no question") << u"venue\nsecret"_s << QString() << 0 << true;
    QTest::newRow("stored login refused, asked") << u"venue\nold"_s << u"venue\nsecret"_s << 1 << true;
    QTest::newRow("wrong answer, asked only once") << QString() << u"venue\nwrong"_s << 1 << false;
    // An empty answer stands for the user pressing Cancel.
    QTest::newRow("cancelled") << QString() << QString() << 1 << false;
    // The keyring keeps the user name and password one line each.
    QTest::newRow("line break in the user name") << QString() << u"ven\nue\nsecret"_s << 1 << false;
}

void TestStripTransfer::shareLogins()
{
    QFETCH(QString, stored);
    QFETCH(QString, answered);
    QFETCH(int, questions);
    QFETCH(bool, copied);

    MemorySecretStore secrets;
    if (!stored.isEmpty())
        secrets.write(ShareLogins::secretKey(u"STRIP7"_s), stored, [](SecretStore::Status) {});
    int asked = 0;
    QStringList notes;
    ShareLogins logins(
        secrets,
        [&](const QString &host) -> std::optional<ShareLogin> {
            ++asked;
            if (host != u"STRIP7"_s || answered.isEmpty())
                return std::nullopt;
            const qsizetype cut = answered.lastIndexOf(u'\n');
            return ShareLogin{answered.left(cut), answered.mid(cut + 1)};
        },
        [&notes](const QString &text) { notes << text; });
    StripTransferUi ui;
    ui.showMessage = [this](const QString &title, const QString &text) {
        m_messages.append({title, text});
    };
    ui.confirm = [](const QString &, const QString &) {
        return true;
    };
    ui.showCopying = [](bool) {
    };
    ui.showWait = [](bool) {
    };
    ui.defaultCountry = [] {
        return DefaultCountryChoice{};
    };
    // A transfer of its own, with the logins object, replaces the fixture's transfer for this
    // test.
    StripListTransfer transfer(*m_fx->editor, *m_worker, &logins, ui);
    writeList(u"semi.kpx"_s, 4);
    m_shares->addFolder(kD1);
    // The share accepts nothing until this user and password are given.
    m_shares->requireLogin(u"strip7"_s, {u"venue"_s, u"secret"_s});

    QSignalSpy finished(&transfer, &StripListTransfer::finished);
    transfer.dropList(u"7"_s, stripInfo(), m_fx->folders.listsFolder(), u"semi.kpx"_s);
    QVERIFY(finished.wait(5000));

    QCOMPARE(asked, questions);
    QCOMPARE(m_shares->file(kD1 + u"semi.kpx"_s).has_value(), copied);
    // A user name that could not be kept as it is never reaches the share.
    for (const QString &call : m_shares->calls())
        QVERIFY2(!call.startsWith(u"login "_s) || !call.contains(u'\n'), qPrintable(call));
    if (!copied) {
        QCOMPARE(m_messages.size(), 1);
        // A failed or cancelled login ends as a destination error.
        QCOMPARE(m_messages[0].title, u"Destination Path Error"_s);
        return;
    }
    // A login the user typed is kept; without a keyring for this run only,
    // which the user is told once.
    QTest::qWait(20);
    QString kept;
    // The keyring is read through a callback, so QTRY_COMPARE retries until the value arrives.
    secrets.read(ShareLogins::secretKey(u"STRIP7"_s),
                 [&kept](SecretStore::Status, const QString &secret) { kept = secret; });
    QTRY_COMPARE(kept, u"venue\nsecret"_s);
    // One note for each login the user typed.
    QCOMPARE(notes.size(), questions);

    // The share client keeps the login: the next drop asks nothing.
    transfer.dropList(u"7"_s, stripInfo(), m_fx->folders.listsFolder(), u"semi.kpx"_s);
    QVERIFY(finished.wait(5000));
    QCOMPARE(asked, questions);
    // The second drop needs no login and shows no messages.
    QVERIFY(m_messages.isEmpty());
}

void TestStripTransfer::commaNeverReachesTheDatabaseFiles_data()
{
    QTest::addColumn<QString>("entry");
    // One data row per place a name can enter the database.
    for (const QString &entry :
         {u"import"_s, u"pool file"_s, u"list file"_s, u"Add to List"_s, u"strip's list"_s})
        QTest::newRow(qPrintable(entry)) << entry;
}

// "Frascati, Scherma" reaches the fencer and club files from no entry point
// with its comma, which would split the field; the user is told of the
// change, and a restart reads Rossi back with her club, its abbreviation
// and her country.
void TestStripTransfer::commaNeverReachesTheDatabaseFiles()
{
    QFETCH(QString, entry);
    ListsFixture &fx = *m_fx;
    // Makes ITA resolve to Italy, so the restarted database shows the country name.
    fx.database.countries().add({u"Italy"_s, {u"ITA"_s, u"italy.bmp"_s}});
    const QString data = fx.folders.dataFolder;
    QString club = u"Frascati, Scherma"_s;
    Competitor rossi = competitor(u"Rossi"_s, u"Anna"_s, club);
    rossi.countryCode = u"ITA"_s;
    CompetitorTable table;
    table[0] = rossi;

    QString notice;
    if (entry == u"import") {
        // The import turns a quoted comma into "|" by its own rule; a
        // full-width comma is spelled as a comma.
        QTemporaryDir templates;
        QVERIFY(
            testfiles::writeBytes(templates.filePath(u"Header1.csv"_s),
                                  "Last,First,Club,ClubAbrev,Country\r\nLast,First,Club,Abrev,Country\r\n"));
        const QString file = data + u"export.csv"_s;
        QVERIFY(testfiles::writeBytes(
            file,
            u"Last,First,Club,Abrev,Country\r\nRossi,Anna,Frascati\uff0c Scherma,Frascati\uff0c Scherma,ITA\r\n"_s
                .toUtf8()));
        SkippingProgress progress;
        Importer importer(fx.database, data, templates.path(), progress);
        QCOMPARE(importer.run(file), ImportOutcome::Finished);
        notice = importNotice(importer.report());
        // The notice quotes the club as the import left it, with the full-width comma.
        club = u"Frascati\uff0c Scherma"_s;
    } else if (entry == u"pool file") {
        const QString path = fx.folders.listsFolder() + u"pool.pfti"_s;
        QVERIFY(testfiles::writeBytes(
            path, "<?xml version=\"1.0\"?><PoolData><Pool><Fencers><Fencer><NumInPool>1</NumInPool>"
                  "<FirstName>Anna</FirstName><LastName>Rossi</LastName><CountryCode>ITA</CountryCode>"
                  "<Club><Name>Frascati, Scherma</Name></Club></Fencer></Fencers></Pool></PoolData>"));
        // loadList takes the path from a provider lambda; its names notice reports the changed
        // club.
        notice = loadList(*fx.editor, {[path] { return path; }, {}}, {}).namesNotice;
    } else if (entry == u"list file") {
        const QString path = fx.folders.listsFolder() + u"rossi.kpx"_s;
        QVERIFY(testfiles::writeBytes(path, writeListFile(table, 2)));
        notice = loadList(*fx.editor, {[path] { return path; }, {}}, {}).namesNotice;
    } else if (entry == u"Add to List") {
        fx.editor->selectRow(0);
        // Adds to the selected row 0; the changes are read back from the editor afterwards.
        fx.editor->addToList({u"Rossi, Anna"_s, club, u"Italy"_s}, {});
        notice = storedTextNotice(fx.editor->nameChanges());
    } else {
        StripListWriter writer;
        writer.header(1);
        writer.table();
        for (const Competitor &c : table)
            writer.record(c);
        m_shares->putFile(kListPath, writer.bytes);
        m_transfer->recallList(u"7"_s, stripInfo(), kListPath);
        QVERIFY(runToEnd());
        // A recall reports changed names as a single "Names changed" message.
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].title, u"Names changed"_s);
        notice = m_messages[0].text;
    }
    // Every entry point reports the club, as it arrived, changed to "Frascati Scherma".
    QVERIFY2(notice.contains(u"\"%1\" as \"Frascati Scherma\""_s.arg(club)), qPrintable(notice));

    QVERIFY(saveDatabaseFiles(fx.database, data).saved);
    const QByteArray fencers = testfiles::fileBytes(data + u"fencers.csv"_s);
    const QByteArray clubs = testfiles::fileBytes(data + u"clubs.csv"_s);
    // Neither saved file may hold the comma form, so no field was split.
    QVERIFY2(!fencers.contains("Frascati,") && !clubs.contains("Frascati,"),
             QByteArray(fencers + clubs).constData());
    // The club line holds the club name and its abbreviation, both in their fixed form.
    QVERIFY2(clubs.contains("\r\nFrascati Scherma,Frascati Scherma\r\n"), clubs.constData());

    // A new Database read from the saved files stands for a restart.
    Database restarted;
    SkippingProgress progress;
    DatabaseReader(restarted, data, progress).run();
    const int row = restarted.fencers().find(u"Rossi, Anna"_s, FindIn::Text, FindMatch::Whole);
    QVERIFY(row >= 0);
    // Last, first, an empty middle name, club, abbreviation and country name, all read back as
    // saved.
    QCOMPARE(restarted.fencers().entry(row).subItems,
             (QStringList{u"Rossi"_s, u"Anna"_s, u""_s, u"Frascati Scherma"_s, u"Frascati Scherma"_s,
                          u"Italy"_s}));
}

// Runs the tests with a console application's event loop and no GUI, which the spies and waits
// need.
QTEST_GUILESS_MAIN(TestStripTransfer)
#include "tst_striptransfer.moc"
