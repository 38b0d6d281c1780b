#include "core/pictures/graphicsplaces.h"
#include "core/shares/localshareaccess.h"
#include "gui/app/application.h"
#include "gui/app/mainwindow.h"
#include "gui/app/messagebox.h"
#include "gui/pictures/graphicslocationsview.h"
#include "gui/pictures/graphicslocationswindow.h"
#include "gui/pictures/syncgraphicswindow.h"
#include "platform/epollstripsockets.h"
#include "platform/openalsounddevice.h"
#include "support/fakeftpclient.h"
#include "support/fakesecretstore.h"
#include "support/filebytes.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using testfiles::writeBytes;

namespace {

// What of a shown message box does not fit: a line of its text wider than
// the label that shows it, or the box reaching past the screen.
QStringList boxMisfits(const QMessageBox *box)
{
    QStringList found;
    const QRect area = box->screen()->availableGeometry();
    if (!area.contains(box->frameGeometry()))
        found << u"box at %1,%2 %3x%4 leaves the screen"_s.arg(box->frameGeometry().x())
                     .arg(box->frameGeometry().y())
                     .arg(box->frameGeometry().width())
                     .arg(box->frameGeometry().height());
    for (const QLabel *label : box->findChildren<QLabel *>()) {
        if (label->text() != box->text())
            continue;
        const QRect room = label->contentsRect();
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect needed = label->fontMetrics().boundingRect(room, flags, label->text());
        if (needed.width() > room.width() || needed.height() > room.height())
            found << u"text needs %1x%2, has %3x%4"_s.arg(needed.width())
                         .arg(needed.height())
                         .arg(room.width())
                         .arg(room.height());
    }
    return found;
}

// A list's first item, the note of a failed listing, as one line; or the
// line of it that is wider than the list shows.
QString noteShown(const QListWidget *list)
{
    const QListWidgetItem *note = list->item(0);
    const QFontMetrics metrics(note->font());
    for (const QString &line : note->text().split(u'\n'))
        if (metrics.horizontalAdvance(line) > list->viewport()->width())
            return u"cut: "_s + line;
    return note->text().replace(u'\n', u' ');
}

} // namespace

// The synchronisation window on the real main window, opened from the
// Graphics Locations window; the LAN share a local folder, the FTP server
// one in memory.
class TestSyncGraphics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void emptyServerFolderIsReportedOnce();
    void runShowsCountersAndBlocksASecondRun();
    void activationShowsTheSelectedPicture();
    void longFailedNameShowsShortenedOnTheScreen();
    void failedListingIsShownInItsList();

private:
    QString pix() const { return m_documents + u"/CorvData/graphics/pix/"_s; }
    SyncGraphicsWindow *openSyncWindow();

    QString m_documents;
    QTemporaryDir m_lanRoot;
    std::shared_ptr<FakeFtpServer> m_ftp;
    std::unique_ptr<Application> m_app;
    QTimer m_closer;
    QStringList m_shown;
    QStringList m_misfits; // boxes that were cut or left the screen
};

void TestSyncGraphics::init()
{
    m_documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(testfiles::makeDataTree(m_documents));
    QSettings().clear();
    for (const char16_t *folder : {u"/LANPC/pix/Fencer_Images", u"/LANPC/pix/Club_Logos"})
        QVERIFY(QDir().mkpath(m_lanRoot.path() + QString::fromUtf16(folder)));
    QVERIFY(writeBytes(m_documents + u"/CorvData/FtpDefaults.kub"_s,
                       "\"1\"\r\n\"1\"\r\n\"\\\\LANPC\\pix\\\"\r\n\"ftp.example.org\"\r\n"));
    m_ftp = std::make_shared<FakeFtpServer>();
    m_ftp->addFolders({u"/PelkoData/graphics/pix"_s, u"/PelkoData/graphics/pix/Fencer_Images"_s,
                       u"/PelkoData/graphics/pix/Fencer_Images/Uploads"_s,
                       u"/PelkoData/graphics/pix/Club_Logos"_s});

    PlatformServices services;
    services.stripSockets = [] {
        return std::make_unique<EpollStripSockets>();
    };
    services.openSoundDevice = [](QString *error) -> std::unique_ptr<SoundDevice> {
        return OpenAlSoundDevice::open(error);
    };
    services.shareAccess = [root = m_lanRoot.path()] {
        return std::make_unique<LocalShareAccess>(root);
    };
    services.ftpClient = [ftp = m_ftp] {
        return std::make_unique<FakeFtpClient>(ftp);
    };
    auto secrets = std::make_unique<FakeSecretStore>();
    secrets->entries.insert(u"ftp/password"_s, u"secret"_s);
    services.secretStore = [&secrets]() -> std::unique_ptr<SecretStore> {
        return std::move(secrets);
    };
    m_app = std::make_unique<Application>(std::move(services), [](int) {});
    MessageBoxWindow *box = m_app->messageBox();
    connect(box, &MessageBoxWindow::waitStarted, box, &MessageBoxWindow::cancelButtonClick);
    QVERIFY(m_app->main());
    // Message boxes are real, and closed as a user would.
    m_shown.clear();
    m_misfits.clear();
    connect(&m_closer, &QTimer::timeout, &m_closer, [this] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            m_shown << box->windowTitle() + u": "_s + box->text();
            m_misfits += boxMisfits(box);
            box->accept();
        }
    });
    m_closer.start(20);
    QSignalSpy startedUp(m_app->mainWindow()->graphicsLocations(), &GraphicsLocationsView::startedUp);
    QVERIFY(startedUp.wait(20000));
}

void TestSyncGraphics::cleanup()
{
    m_closer.stop();
    m_closer.disconnect();
    m_app.reset();
    QDir(m_documents).removeRecursively();
}

SyncGraphicsWindow *TestSyncGraphics::openSyncWindow()
{
    GraphicsLocationsView *view = m_app->mainWindow()->graphicsLocations();
    view->cmdFTPClick();
    GraphicsPlaces *places = m_app->graphicsPlaces();
    if (!QTest::qWaitFor([&] { return !places->isTesting() && view->window()->cmdSyncAll()->isEnabled(); },
                         20000))
        return nullptr;
    view->window()->cmdSyncAll()->click();
    return view->syncWindow();
}

void TestSyncGraphics::emptyServerFolderIsReportedOnce()
{
    // A real message box, closed as a user would: closing it activates the
    // window again, which must not list (and report) once more.
    QStringList &shown = m_shown;
    SyncGraphicsWindow *sync = openSyncWindow();
    QVERIFY(sync);
    QVERIFY(sync->isVisible());
    QVERIFY(sync->windowTitle().trimmed().isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 20000));
    QTest::qWait(500);
    QCOMPARE(shown, QStringList{u"VuradiZed: This directory is empty!"_s});
    // The listing ended at the picture folder: the boxes name no logo folder.
    QCOMPARE(sync->txtFromDir()->text(), pix() + u"Fencer_Images/"_s);
    QCOMPARE(sync->txtToDir()->text(), u"/PelkoData/graphics/pix/Fencer_Images"_s);
    QCOMPARE(sync->txtUser()->text(), u"Kubuser"_s);
    QCOMPARE(sync->txtPW()->echoMode(), QLineEdit::Password);
    QCOMPARE(sync->txtPW()->text(), u"secret"_s);
}

void TestSyncGraphics::runShowsCountersAndBlocksASecondRun()
{
    QVERIFY(writeBytes(m_lanRoot.path() + u"/LANPC/pix/Fencer_Images/a.jpg"_s, "a"));
    QVERIFY(writeBytes(m_lanRoot.path() + u"/LANPC/pix/Fencer_Images/b.jpg"_s, "b"));
    m_ftp->files.insert(u"/PelkoData/graphics/pix/Fencer_Images/x.jpg"_s, "x");
    SyncGraphicsWindow *sync = openSyncWindow();
    QVERIFY(sync);
    QVERIFY(QTest::qWaitFor([&] { return sync->lbxFTPRemoteImageFiles()->count() == 1; }, 20000));
    QCOMPARE(sync->flbFencerImages()->count(), 0);

    sync->cmdSyncAll()->click();
    QVERIFY(!sync->cmdSyncAll()->isEnabled());
    QVERIFY(sync->cmdCancel()->isEnabled());
    QVERIFY(!sync->cmdDone()->isEnabled());
    QVERIFY(QTest::qWaitFor([&] { return sync->lblfilesCopied()->text() == u"Completed."_s; }, 20000));
    QVERIFY(sync->cmdSyncAll()->isEnabled());
    QVERIFY(!sync->cmdCancel()->isEnabled());
    QVERIFY(sync->cmdDone()->isEnabled());
    // Two pictures from the LAN, one from the server; the new local ones are
    // sent up on the next run, which reads the folder again.
    QCOMPARE(QDir(pix() + u"Fencer_Images"_s).entryList(QDir::Files),
             (QStringList{u"a.jpg"_s, u"b.jpg"_s, u"x.jpg"_s}));
    QVERIFY(!m_ftp->calls().contains(u"upload /PelkoData/graphics/pix/Fencer_Images/Uploads/a.jpg"_s));
    // The server's logo folder is empty: said once, at the showing; nothing failed.
    QCOMPARE(m_shown, QStringList{u"VuradiZed: This directory is empty!"_s});

    sync->cmdSyncAll()->click();
    QVERIFY(QTest::qWaitFor([&] { return sync->lblfilesCopied()->text() == u"Completed."_s; }, 20000));
    QVERIFY(m_ftp->calls().contains(u"upload /PelkoData/graphics/pix/Fencer_Images/Uploads/a.jpg"_s));
    QCOMPARE(sync->flbFencerImages()->count(), 3);

    sync->cmdDone()->click();
    QVERIFY(!sync->isVisible());
}

void TestSyncGraphics::activationShowsTheSelectedPicture()
{
    QVERIFY(writeBytes(m_lanRoot.path() + u"/LANPC/pix/Fencer_Images/a.jpg"_s, "a"));
    m_ftp->files.insert(u"/PelkoData/graphics/pix/Fencer_Images/x.jpg"_s, "x");
    m_ftp->files.insert(u"/PelkoData/graphics/pix/Club_Logos/CB.bmp"_s, "c");
    const QString logosListed = u"/PelkoData/graphics/pix/Club_Logos"_s;
    SyncGraphicsWindow *sync = openSyncWindow();
    QVERIFY(sync);
    QVERIFY(QTest::qWaitFor([&] { return sync->txtToDir()->text() == logosListed; }, 20000));
    sync->cmdSyncAll()->click();
    QVERIFY(QTest::qWaitFor([&] { return sync->lblfilesCopied()->text() == u"Completed."_s; }, 20000));
    QVERIFY(!sync->txtFromFile()->text().isEmpty());
    QVERIFY(sync->txtToDir()->text() != logosListed);

    // Shown again with nothing selected: the last run's names are gone.
    GraphicsLocationsView *view = m_app->mainWindow()->graphicsLocations();
    const auto showAgain = [&] {
        // The button is clicked on the active Graphics Locations window.
        sync->cmdDone()->click();
        view->window()->activateWindow();
        if (!QTest::qWaitForWindowActive(view->window(), 20000))
            return false;
        view->cmdSyncAllClick();
        return true;
    };
    QVERIFY(showAgain());
    QVERIFY(QTest::qWaitFor([&] { return sync->txtToDir()->text() == logosListed; }, 20000));
    QCOMPARE(sync->txtFromFile()->text(), QString());
    QCOMPARE(sync->txtToFile()->text(), QString());

    // A picture clicked, and the server's picture folder emptied so that the
    // next activation stops at the pictures: the boxes name the picture.
    QListWidget *local = sync->flbFencerImages();
    const QList<QListWidgetItem *> pictures = local->findItems(u"a.jpg"_s, Qt::MatchExactly);
    QCOMPARE(pictures.size(), 1);
    QTest::mouseClick(local->viewport(), Qt::LeftButton, {}, local->visualItemRect(pictures[0]).center());
    QCOMPARE(sync->txtFromFile()->text(), u"a.jpg"_s);
    {
        QMutexLocker lock(&m_ftp->mutex);
        m_ftp->files.remove(u"/PelkoData/graphics/pix/Fencer_Images/x.jpg"_s);
    }
    sync->txtFromFile()->clear();
    QVERIFY(showAgain());
    QVERIFY(QTest::qWaitFor([&] { return !m_shown.isEmpty(); }, 20000));
    QCOMPARE(m_shown, QStringList{u"VuradiZed: This directory is empty!"_s});
    QCOMPARE(sync->txtFromFile()->text(), u"a.jpg"_s);
    QCOMPARE(sync->txtToFile()->text(), u"a.jpg"_s);
    QCOMPARE(sync->txtToDir()->text(), u"/PelkoData/graphics/pix/Fencer_Images"_s);
    // The listing kept the selection.
    QVERIFY(local->currentItem() && local->currentItem()->isSelected());
    QCOMPARE(local->currentItem()->text(), u"a.jpg"_s);
}

void TestSyncGraphics::longFailedNameShowsShortenedOnTheScreen()
{
    // A name longer than this PC's files may have: its download fails, and
    // the box names it, shortened in its middle, whole on the screen.
    const QString start = u"Riverside"_s;
    const QString end = u"Academy.jpg"_s;
    const QString name = start + QString(300 - start.size() - end.size(), u'x') + end;
    m_ftp->files.insert(u"/PelkoData/graphics/pix/Fencer_Images/"_s + name, "x");
    m_ftp->files.insert(u"/PelkoData/graphics/pix/Club_Logos/CB.bmp"_s, "c");
    SyncGraphicsWindow *sync = openSyncWindow();
    QVERIFY(sync);
    QVERIFY(QTest::qWaitFor([&] { return sync->lbxFTPRemoteImageFiles()->count() == 1; }, 20000));
    sync->cmdSyncAll()->click();
    QVERIFY(QTest::qWaitFor([&] { return !m_shown.isEmpty(); }, 20000));
    QCOMPARE(m_shown.size(), 1);
    const QStringList lines = m_shown.first().split(u'\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[1].startsWith(start) && lines[1].contains(u'…') && lines[1].contains(u".jpg: "_s),
             qPrintable(lines[1]));
    QVERIFY2(m_misfits.isEmpty(), qPrintable(m_misfits.join(u'\n')));
}

void TestSyncGraphics::failedListingIsShownInItsList()
{
    {
        QMutexLocker lock(&m_ftp->mutex);
        m_ftp->failingListings.insert(u"/PelkoData/graphics/pix/Fencer_Images"_s);
    }
    SyncGraphicsWindow *sync = openSyncWindow();
    QVERIFY(sync);
    QListWidget *ftp = sync->lbxFTPRemoteImageFiles();
    QVERIFY(QTest::qWaitFor([&] { return ftp->count() == 1; }, 20000));
    QCOMPARE(noteShown(ftp), u"Not listed: listing broke off"_s);
    QCOMPARE(ftp->item(0)->flags(), Qt::NoItemFlags);
    QCOMPARE(m_shown, QStringList());

    // The LAN's picture folder goes after the graphics locations found it:
    // its list says so, and no local picture is tried against it.
    QVERIFY(QDir(m_lanRoot.path() + u"/LANPC/pix/Fencer_Images"_s).removeRecursively());
    QVERIFY(writeBytes(pix() + u"Fencer_Images/mine.jpg"_s, "mine"));
    sync->cmdSyncAll()->click();
    QVERIFY(QTest::qWaitFor([&] { return sync->lblfilesCopied()->text() == u"Completed."_s; }, 20000));
    QListWidget *lan = sync->flbLANRemoteImageFiles();
    QCOMPARE(lan->count(), 1);
    QCOMPARE(noteShown(lan), u"Not listed: no such folder"_s);
    QCOMPARE(lan->item(0)->flags(), Qt::NoItemFlags);
    QCOMPARE(noteShown(ftp), u"Not listed: listing broke off"_s);
    QVERIFY(QTest::qWaitFor([&] { return !m_shown.isEmpty(); }, 20000));
    QCOMPARE(m_shown.size(), 1);
    QVERIFY2(m_shown[0].contains(u"LAN Fencer_Images not listed: no such folder"_s), qPrintable(m_shown[0]));
    QVERIFY2(!m_shown[0].contains(u"mine.jpg"_s), qPrintable(m_shown[0]));
}

QTEST_MAIN(TestSyncGraphics)
#include "tst_syncgraphics.moc"
