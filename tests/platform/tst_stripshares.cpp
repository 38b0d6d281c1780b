/*
 * Runs list transfers between the program and a strip PC end to end. init starts a private Samba
 * server, writes a data tree with a list, fencer pictures, club logos and CSV tables, and builds
 * the Application with real platform services whose share access points at that server's port. It
 * then has simulated strip 5 announce itself and report its share host and data path, and waits
 * until the strip monitor holds both. Each test drives the StripTransferView: a drop copies files
 * to the share, a refusal leaves it empty, a right click reads Strip.lst back into the editor, and
 * a silent host must not stall the event loop.
 */
#include "core/lists/competitoreditor.h"
#include "core/lists/listfile.h"
#include "core/lists/striptransfer.h"
#include "core/shares/memorysecretstore.h"
#include "core/strips/stripmonitor.h"
#include "gui/app/application.h"
#include "gui/app/mainwindow.h"
#include "gui/app/messagebox.h"
#include "gui/lists/competitorpanel.h"
#include "gui/lists/listpicker.h"
#include "gui/lists/striptransferview.h"
#include "gui/strips/stripgridview.h"
#include "platform/epollstripsockets.h"
#include "platform/openalsounddevice.h"
#include "platform/smbshareaccess.h"
#include "support/filebytes.h"
#include "support/loopwatch.h"
#include "support/missingcomponent.h"
#include "support/sambaserver.h"
#include "support/striplistwriter.h"
#include "support/stripsimulator.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace Qt::StringLiterals;
using testfiles::fileBytes;
using testfiles::writeBytes;

// Lists to and from a strip PC end to end: the real program, a simulated
// strip announcing itself and its share, and a private Samba server holding
// that share.
class TestStripShares : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void dropCopiesListPicturesAndLogos();
    void refusedDropChangesNothing_data();
    void refusedDropChangesNothing();
    void recallFillsTheEditor();
    void silentHostKeepsTheWindowGoing();

private:
    // Serves both as the simulated strip's number and as the monitor slot index read back, since
    // start-up slot 5 listens for strip 5.
    static constexpr int kStrip = 5;

    QString dataFolder() const { return m_documents + u"/CorvData/"_s; }
    QString shareFile(const QString &relative) const
    {
        // Checks go straight to the server's folder on disk, so a file found here has arrived
        // through SMB.
        return m_samba->shareFolder(u"PelkoData"_s) + u'/' + relative;
    }
    MainWindow *main() const { return m_app->mainWindow(); }
    StripTransferView *transfers() const { return main()->stripTransfers(); }
    QString rowName(int r) const { return main()->competitorPanel()->txtName(r)->text(); }
    bool nameTheShare(const QString &host, const QString &dataPath);
    // The spy exists only once the caller has started the transfer, so this relies on finished
    // being emitted on a later event-loop turn, not inside the starting call.
    bool runToEnd(int timeoutMs = 10000);

    std::unique_ptr<SambaServer> m_samba;
    QString m_documents;
    std::unique_ptr<Application> m_app;
    std::unique_ptr<StripSimulator> m_strip;
    // Titles of every message the transfer view shows; m_answer is what its confirm hook returns.
    QStringList m_messages;
    bool m_answer = true;
};

void TestStripShares::init()
{
    // Skips before anything starts, which is why cleanup checks m_samba for null.
    if (const QString why = SambaServer::unavailableReason(); !why.isEmpty())
        SKIP_MISSING_COMPONENT(why);
    m_samba = std::make_unique<SambaServer>();
    QVERIFY2(m_samba->start(), qPrintable(m_samba->errorString()));
    // The drop copies pictures and logos into Graphics/Pix on the share, so the folder must exist
    // first.
    QVERIFY(QDir().mkpath(shareFile(u"Graphics/Pix"_s)));

    m_documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(testfiles::makeDataTree(m_documents));
    QByteArray fencers = "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\r\n";
    QByteArray clubs = "Club Name,Club Abrev\r\n";
    CompetitorTable list;
    // Row r's picture holds 1000 + r copies of its own letter, so a byte compare shows each
    // picture reached its own name; each row also has its own club and logo.
    for (int r = 0; r < kEditorRows; ++r) {
        const QString last = u"Last%1"_s.arg(r);
        const QString club = u"C%1"_s.arg(r);
        fencers += (last + u",First,,Club "_s + club + u',' + club + u",France\r\n"_s).toLatin1();
        clubs += (u"Club "_s + club + u',' + club + u"\r\n"_s).toLatin1();
        // The list mirrors the CSV rows and is saved as semi.kpx with type 4, which the drop test
        // later expects in the change-type caption.
        list[r] = Competitor{last, u"First"_s, {}, {}, u"FRA"_s, {}, u"Club "_s + club, club, 0, 0, {}};
        QVERIFY(writeBytes(dataFolder() + u"graphics/pix/Fencer_Images/%1First.jpg"_s.arg(last),
                           QByteArray(1000 + r, char('a' + r))));
        QVERIFY(writeBytes(dataFolder() + u"graphics/pix/Club_Logos/%1.gif"_s.arg(club), QByteArray(500, 'L')));
    }
    QVERIFY(writeBytes(dataFolder() + u"fencers.csv"_s, fencers));
    QVERIFY(writeBytes(dataFolder() + u"clubs.csv"_s, clubs));
    QVERIFY(writeBytes(dataFolder() + u"countries.csv"_s, "FRA,France,fra.bmp\r\n"));
    QVERIFY(writeBytes(dataFolder() + u"Lists/semi.kpx"_s, writeListFile(list, 4)));

    PlatformServices services;
    services.stripSockets = [] {
        return std::make_unique<EpollStripSockets>();
    };
    services.openSoundDevice = [](QString *error) -> std::unique_ptr<SoundDevice> {
        return OpenAlSoundDevice::open(error);
    };
    // The Samba port is captured by value, so every share access opened later talks to the private
    // server.
    services.shareAccess = [port = m_samba->port()] { return std::make_unique<SmbShareAccess>(port); };
    services.secretStore = [] { return std::make_unique<MemorySecretStore>(); };
    m_app = std::make_unique<Application>(std::move(services), [](int) {});
    MessageBoxWindow *box = m_app->messageBox();
    // A message box that starts waiting is answered at once with its cancel button, so no test
    // stalls on it.
    connect(box, &MessageBoxWindow::waitStarted, box, &MessageBoxWindow::cancelButtonClick);
    QVERIFY(m_app->main());

    m_messages.clear();
    m_answer = true;
    // These hooks stand in for dialogs: messages are recorded by title and confirms return
    // m_answer.
    transfers()->setShowMessage([this](const QString &title, const QString &) { m_messages << title; });
    transfers()->setConfirm([this](const QString &, const QString &) { return m_answer; });

    m_strip = std::make_unique<StripSimulator>(kStrip);
    QVERIFY2(m_strip->listen(), qPrintable(m_strip->errorString()));
    QVERIFY(m_strip->announce());
    // A connection means the monitor registered the announcement, which must happen before the
    // strip's later messages count.
    QVERIFY(m_strip->waitForConnection(20000));
    QVERIFY(nameTheShare(u"127.0.0.1"_s, u"\\PelkoData\\"_s));
}

void TestStripShares::cleanup()
{
    m_strip.reset();
    m_app.reset();
    if (m_samba)
        m_samba->stop();
    m_samba.reset();
}

// The strip reports its data folder in its status datagrams and its host in
// the path of its bout info.
bool TestStripShares::nameTheShare(const QString &host, const QString &dataPath)
{
    if (!m_strip->sendDataPath(dataPath))
        return false;
    StripSimulator::BoutInfo info;
    info.dataPath = u"\\\\"_s + host + u"\\PelkoData\\"_s;
    if (!m_strip->sendData(StripSimulator::boutInfoMessage(info)))
        return false;
    const StripInfo &strip = m_app->stripMonitor()->tables().info[kStrip];
    // Both values arrive on separate paths, status datagram and data stream, so the wait ends only
    // when both have been handled.
    return QTest::qWaitFor([&] { return strip.hostPrefix == u"\\\\"_s + host && strip.dataFolderPath == dataPath; },
                           20000);
}

bool TestStripShares::runToEnd(int timeoutMs)
{
    QSignalSpy finished(&transfers()->transfer(), &StripListTransfer::finished);
    return finished.wait(timeoutMs);
}

void TestStripShares::dropCopiesListPicturesAndLogos()
{
    main()->competitorPanel()->formActivate();
    ListPicker *picker = main()->competitorPanel()->kpxFileList();
    QCOMPARE(picker->item(0)->text(), u"semi.kpx"_s);
    picker->setCurrentRow(0);

    transfers()->lblStripDragDrop(kStrip);
    QVERIFY(runToEnd());

    QCOMPARE(m_messages, QStringList{});
    QCOMPARE(fileBytes(shareFile(u"semi.kpx"_s)), fileBytes(dataFolder() + u"Lists/semi.kpx"_s));
    const QDir pix(shareFile(u"Graphics/Pix"_s));
    // One picture and one logo per editor row, so the count is twice the rows.
    QCOMPARE(pix.entryList(QDir::Files).size(), 2 * kEditorRows);
    for (int r = 0; r < kEditorRows; ++r) {
        const QString picture = u"Last%1First.jpg"_s.arg(r);
        QCOMPARE(fileBytes(pix.filePath(picture)),
                 fileBytes(dataFolder() + u"graphics/pix/Fencer_Images/"_s + picture));
        QVERIFY(pix.exists(u"C%1.gif"_s.arg(r)));
        // The drop also loads the list into the editor, each name shown as "Last, First " with a
        // trailing space.
        QCOMPARE(rowName(r), u"Last%1, First "_s.arg(r));
    }
    QCOMPARE(main()->competitorPanel()->cmdChangeType()->text(),
             tournamentTypeCaption(4).toString());
}

void TestStripShares::refusedDropChangesNothing_data()
{
    QTest::addColumn<bool>("duplicate");
    QTest::newRow("Cancel") << false;
    QTest::newRow("duplicated strip number") << true;
}

void TestStripShares::refusedDropChangesNothing()
{
    QFETCH(bool, duplicate);
    main()->competitorPanel()->formActivate();
    main()->competitorPanel()->kpxFileList()->setCurrentRow(0);
    if (duplicate) {
        // A caption of "S" is how the monitor marks a second PC claiming the same number; the
        // transfer must refuse with a message.
        StripCellView view = m_app->stripMonitor()->cell(kStrip);
        view.caption = u"S"_s;
        m_app->stripMonitor()->setCellView(kStrip, view);
    } else {
        // Without a duplicate, the refusal comes from the confirm hook answering no.
        m_answer = false;
    }
    const QString before = rowName(0);

    transfers()->lblStripDragDrop(kStrip);
    // Nothing should start, so a short fixed wait stands in for a finished signal before checking.
    QTest::qWait(300);

    QVERIFY(!transfers()->transfer().isBusy());
    QCOMPARE(m_messages, duplicate ? QStringList{u"Strip Number duplication."_s} : QStringList{});
    QVERIFY(!QFile::exists(shareFile(u"semi.kpx"_s)));
    QCOMPARE(QDir(shareFile(u"Graphics/Pix"_s)).entryList(QDir::Files), QStringList{});
    QCOMPARE(rowName(0), before);
}

void TestStripShares::recallFillsTheEditor()
{
    // Row 0 matches an existing fencer and row 1 is new; the empty records fill the remaining
    // competitor slots.
    StripListWriter writer;
    writer.header(1);
    writer.table();
    writer.record(Competitor{u"Last3"_s, u"First"_s, {}, {}, u"FRA"_s, {}, u"Club C3"_s, u"C3"_s, 0, 0, {}});
    writer.record(Competitor{u"Newcomer"_s, u"Nina"_s, {}, {}, u"FRA"_s, {}, u"Club New"_s, u"CN"_s, 0, 0, {}});
    for (int slot = 2; slot < kCompetitorSlots; ++slot)
        writer.record(Competitor{});
    QVERIFY(writeBytes(shareFile(u"Strip.lst"_s), writer.bytes));
    const QString path = u"\\\\127.0.0.1\\PelkoData\\Strip.lst"_s;
    // Recall reads the list from the path the strip last reported, so the monitor must hold it
    // first.
    QVERIFY(m_strip->sendData(StripSimulator::listPathMessage(path)));
    QTRY_COMPARE_WITH_TIMEOUT(m_app->stripMonitor()->tables().listPath[kStrip], path, 20000);

    QWidget *label = main()->stripGrid()->stripLabel(kStrip);
    // The spy is made before the click, because the recall may finish during the mouse events.
    QSignalSpy finished(&transfers()->transfer(), &StripListTransfer::finished);
    QTest::mousePress(label, Qt::RightButton);
    QTest::mouseRelease(label, Qt::RightButton);
    QVERIFY(finished.wait(10000));

    QCOMPARE(m_messages, QStringList{});
    QCOMPARE(rowName(0), u"Last3, First "_s);
    QCOMPARE(rowName(1), u"Newcomer, Nina "_s);
    // The right click recalls without toggling the repeater view.
    QVERIFY(!m_app->stripMonitor()->isRepeaterVisible(kStrip));
}

void TestStripShares::silentHostKeepsTheWindowGoing()
{
    // A host that takes the connection and never answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress(u"127.0.0.2"_s), quint16(m_samba->port())));
    QList<QTcpSocket *> held;
    connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection())
            held << socket;
    });
    // An empty data path still names the host, which is all the drop needs to try the share.
    QVERIFY(nameTheShare(u"127.0.0.2"_s, QString()));
    main()->competitorPanel()->formActivate();
    main()->competitorPanel()->kpxFileList()->setCurrentRow(0);

    LoopWatch watch(10);
    watch.start();
    QElapsedTimer took;
    took.start();
    transfers()->lblStripDragDrop(kStrip);
    QVERIFY(runToEnd(30000));
    watch.stop();

    QVERIFY(!held.isEmpty());
    QCOMPARE(m_messages, QStringList{u"Destination Path Error"_s});
    // The transfer gave up no sooner than the share time-out allows, less 500 ms of slack, rather
    // than failing early.
    QVERIFY2(took.elapsed() >= SmbShareAccess::TimeoutMs - 500, qPrintable(QString::number(took.elapsed())));
    // The window went on the whole time. A share call on its thread would
    // stop the loop for the whole time-out; a busy machine only delays some
    // ticks, and never for a second.
    const QString figures = u"%1 turns in %2 ms, worst gap %3 ms"_s.arg(watch.turns())
                                .arg(took.elapsed())
                                .arg(watch.worstGapMs(), 0, 'f', 1);
    // A gap of a second or more means the event loop stood still while the share was contacted.
    QVERIFY2(watch.worstGapMs() < 1000, qPrintable(figures));
    QVERIFY2(watch.turns() >= 10, qPrintable(figures));
}

// QTEST_MAIN, not the GUI-less form, because the test builds the real main window and its widgets.
QTEST_MAIN(TestStripShares)
#include "tst_stripshares.moc"
