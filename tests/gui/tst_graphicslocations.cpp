/*
 * Starts the whole Application with its platform services swapped out and drives the Graphics
 * Locations window through clicks and text boxes. The LAN share is a folder tree under a temporary
 * directory. The FTP server is an in-memory object that the test and every FTP client share. The
 * keyring is a fake store that the test keeps a pointer to. init writes the data tree and the
 * defaults file, starts the application and waits for startedUp. Each test then calls settle()
 * before it checks lamps, status lines, settings or saved files, and cleanup destroys the
 * application before it deletes the documents folder.
 */
#include "core/pictures/graphicsplaces.h"
#include "core/shares/localshareaccess.h"
#include "gui/app/application.h"
#include "gui/app/logindialog.h"
#include "gui/app/mainwindow.h"
#include "gui/app/messagebox.h"
#include "gui/database/databasepanel.h"
#include "gui/database/picturebuttons.h"
#include "gui/database/searchbox.h"
#include "gui/pictures/graphicslocationsview.h"
#include "gui/pictures/graphicslocationswindow.h"
#include "platform/epollstripsockets.h"
#include "platform/openalsounddevice.h"
#include "support/fakeftpclient.h"
#include "support/fakesecretstore.h"
#include "support/filebytes.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using testfiles::fileBytes;
using testfiles::writeBytes;

// The Graphics Locations window on the real main window, the LAN share a
// local folder standing in for one, the FTP server one in memory.
class TestGraphicsLocations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    // Each test slot below runs between init and cleanup, so it starts from a freshly started
    // application, cleared settings and the defaults file written in init.
    void startUpTestsThePlacesFromTheDefaults();
    void windowShowsLampsAndSavesDefaults();
    void loginIsKeptInSettingsAndKeyring();
    // A _data slot fills a table, and QTest runs the slot of the same name once for each of its
    // rows.
    void loginWithControlCharactersIsRefused_data();
    void loginWithControlCharactersIsRefused();
    void passwordThatCannotBeKeptIsToldOnce_data();
    void passwordThatCannotBeKeptIsToldOnce();
    void lanPlaceMayBeAFolderOfThisPc();

private:
    // The trailing slash lets callers append file names and subfolder paths such as
    // graphics/pix/Club_Logos directly.
    QString dataFolder() const { return m_documents + u"/CorvData/"_s; }
    // Looked up through the main window on each call rather than stored, so it always belongs to
    // the application m_app holds now.
    GraphicsLocationsWindow *window() const { return m_app->mainWindow()->graphicsLocations()->window(); }
    // Returns false if the places are still being tested after 20 seconds, which is why every test
    // wraps it in QVERIFY.
    bool settle();

    QString m_documents;
    // Root under which LocalShareAccess resolves share paths; init creates LANPC/pix with the
    // Fencer_Images and Club_Logos folders in it.
    QTemporaryDir m_lanRoot;
    // Shared by the test and every FakeFtpClient the factory makes, so folders added here are seen
    // by the clients and their calls are seen by the test.
    std::shared_ptr<FakeFtpServer> m_ftp;
    // Not owning: the store is handed to the application, and this pointer lets tests read its
    // entries and write count and switch its availability.
    FakeSecretStore *m_secrets = nullptr;
    // Reset first in cleanup, before the documents folder it writes into is removed.
    std::unique_ptr<Application> m_app;
};

void TestGraphicsLocations::init()
{
    m_documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(testfiles::makeDataTree(m_documents));
    // Cleared so that a login kept by an earlier test does not carry over into this one.
    QSettings().clear();
    // Both subfolders exist under the share the defaults point at, so the start-up test finds LAN
    // images and logos and shows a green LAN lamp.
    for (const char16_t *folder : {u"/LANPC/pix/Fencer_Images", u"/LANPC/pix/Club_Logos"})
        QVERIFY(QDir().mkpath(m_lanRoot.path() + QString::fromUtf16(folder)));
    // Four quoted, CRLF-ended lines. The test of saving changes the second line with the FTP box
    // and the third and fourth with the text boxes, and the start-up test reads the last two back
    // from those boxes.
    QVERIFY(writeBytes(dataFolder() + u"FtpDefaults.kub"_s,
                       "\"1\"\r\n\"1\"\r\n\"\\\\LANPC\\pix\\\"\r\n\"ftp.example.org\"\r\n"));
    m_ftp = std::make_shared<FakeFtpServer>();
    // There are images folders on the server but no logos folder, so the start-up test finds FTP
    // images reachable and logos not, and the FTP lamp turns yellow.
    m_ftp->addFolders({u"/PelkoData/graphics/pix"_s, u"/PelkoData/graphics/pix/Fencer_Images/Uploads"_s});

    PlatformServices services;
    services.stripSockets = [] { return std::make_unique<EpollStripSockets>(); };
    services.openSoundDevice = [](QString *error) -> std::unique_ptr<SoundDevice> {
        return OpenAlSoundDevice::open(error);
    };
    // The share root is copied into the lambda, so every share access it makes resolves paths
    // inside the temporary folder.
    services.shareAccess = [root = m_lanRoot.path()] { return std::make_unique<LocalShareAccess>(root); };
    services.ftpClient = [ftp = m_ftp] { return std::make_unique<FakeFtpClient>(ftp); };
    auto secrets = std::make_unique<FakeSecretStore>();
    // A password already kept before start-up; the start-up login uses it, and a refused login
    // must leave it unchanged.
    secrets->entries.insert(u"ftp/password"_s, u"secret"_s);
    m_secrets = secrets.get();
    services.secretStore = [&secrets]() -> std::unique_ptr<SecretStore> { return std::move(secrets); };
    m_app = std::make_unique<Application>(std::move(services), [](int) {});
    MessageBoxWindow *box = m_app->messageBox();
    // Every wait the message box starts is cancelled as soon as it starts, so no modal wait holds
    // up start-up or a test.
    connect(box, &MessageBoxWindow::waitStarted, box, &MessageBoxWindow::cancelButtonClick);
    QVERIFY(m_app->main());
    // The keyring answers later: start-up goes on then.
    QSignalSpy startedUp(m_app->mainWindow()->graphicsLocations(), &GraphicsLocationsView::startedUp);
    // The spy is made after main() returns and still catches startedUp, because that signal is
    // emitted later from the event loop that wait() runs.
    QVERIFY(startedUp.wait(20000));
}

void TestGraphicsLocations::cleanup()
{
    // The application goes first so nothing is still writing into the documents folder while it is
    // removed.
    m_app.reset();
    QDir(m_documents).removeRecursively();
}

bool TestGraphicsLocations::settle()
{
    GraphicsPlaces *places = m_app->graphicsPlaces();
    // qWaitFor keeps running the event loop between checks, so the place tests in progress can
    // finish and report while it waits.
    return QTest::qWaitFor([places] { return !places->isTesting(); }, 20000);
}

void TestGraphicsLocations::startUpTestsThePlacesFromTheDefaults()
{
    GraphicsPlaces *places = m_app->graphicsPlaces();
    // Start-up tests both places from the defaults file alone, before the window is ever opened.
    QVERIFY(settle());
    QVERIFY(places->lanImagesFound());
    QVERIFY(places->lanLogosFound());
    QVERIFY(places->ftpImagesReachable());
    QVERIFY(!places->ftpLogosReachable());
    // Green LAN lamp: both folders found. Yellow FTP lamp: images reachable but logos not.
    QCOMPARE(places->lanLamp(), QColor(0, 255, 0));
    QCOMPARE(places->ftpLamp(), QColor(255, 255, 0));
    QVERIFY(!window()->isVisible());
    // The start-up test logged in with the default user and the kept password.
    QVERIFY(m_ftp->calls().contains(u"open ftp.example.org"_s));
    QCOMPARE(places->ftpUser(), u"Kubuser"_s);
    QCOMPARE(window()->txtLocalLAN()->text(), u"\\\\LANPC\\pix\\"_s);
    QCOMPARE(window()->txtWebFTP()->text(), u"ftp.example.org"_s);
}

void TestGraphicsLocations::windowShowsLampsAndSavesDefaults()
{
    QVERIFY(settle());
    // Opening the window starts the places being tested again, hence the second settle before the
    // lamps are read.
    QTest::mouseClick(m_app->mainWindow()->cmdFTP(), Qt::LeftButton);
    QVERIFY(window()->isVisible());
    QCOMPARE(window()->windowTitle(), u"Graphics Locations"_s);
    QVERIFY(settle());
    // The synchronisation window can be opened once a place was found.
    QVERIFY(window()->cmdSyncAll()->isEnabled());
    QVERIFY2(window()->shpLAN()->styleSheet().contains(u"#00ff00"_s), qPrintable(window()->shpLAN()->styleSheet()));
    QVERIFY(window()->shpFTP()->styleSheet().contains(u"#ffff00"_s));

    // Unticking the FTP box and typing a LAN path without the folders.
    QTest::mouseClick(window()->chkFTPStore(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!m_app->graphicsPlaces()->settings().ftpStore);
    // This path has no Fencer_Images or Club_Logos folders below it, so the retest turns the LAN
    // lamp black.
    window()->txtLocalLAN()->setText(u"\\\\LANPC\\elsewhere\\"_s);
    QVERIFY(settle());
    QVERIFY(window()->shpLAN()->styleSheet().contains(u"#000000"_s));

    // Saving rewrites the whole file: 0 for the unticked FTP box, the new LAN path, and the FTP
    // host unchanged.
    QTest::mouseClick(window()->cmdSaveFTP(), Qt::LeftButton);
    QCOMPARE(fileBytes(dataFolder() + u"FtpDefaults.kub"_s),
             QByteArray("\"1\"\r\n\"0\"\r\n\"\\\\LANPC\\elsewhere\\\"\r\n\"ftp.example.org\"\r\n"));
    QTest::mouseClick(window()->cmdDone(), Qt::LeftButton);
    QVERIFY(!window()->isVisible());
}

void TestGraphicsLocations::loginIsKeptInSettingsAndKeyring()
{
    QVERIFY(settle());
    // Queued with a zero timer so that it runs only once cmdLoginClick has shown the dialog and
    // events are processed; it finds the visible dialog among the top-level widgets.
    QTimer::singleShot(0, this, [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<LoginDialog *>(widget); dialog && dialog->isVisible()) {
                QCOMPARE(dialog->userBox()->text(), u"Kubuser"_s);
                QCOMPARE(dialog->passwordBox()->echoMode(), QLineEdit::Password);
                dialog->userBox()->setText(u"venue"_s);
                dialog->passwordBox()->setText(u"n3w"_s);
                dialog->accept();
            }
        }
    });
    window()->cmdLoginClick();
    // The keyring write may be answered later, so the stored value is polled for up to 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(m_secrets->entries.value(u"ftp/password"_s), u"n3w"_s, 20000);
    QCOMPARE(QSettings().value(u"graphicsLocations/ftpUser"_s).toString(), u"venue"_s);
    QCOMPARE(m_app->graphicsPlaces()->ftpUser(), u"venue"_s);
    // The new login is tried at once; the server knows only the old one.
    QVERIFY(settle());
    // Polled because the status line changes only after the retest with the new login has finished
    // and failed.
    QTRY_VERIFY_WITH_TIMEOUT(window()->lblStatus()->text().contains(u"No Internet Connection"_s), 20000);
    // Never written to a file.
    QDirIterator files(QDir::homePath(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        QVERIFY2(!fileBytes(files.next()).contains("n3w"), qPrintable(files.filePath()));
}

void TestGraphicsLocations::loginWithControlCharactersIsRefused_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("refused"); // the box the refusal names; "": taken

    // Each refused row holds one character below a blank or DEL in one box; the refusal text must
    // name that box.
    QTest::newRow("CR LF and commands in the user name")
        << u"Kubuser\r\nNOOP\r\nSTAT"_s << u"pw"_s << u"user name"_s;
    QTest::newRow("a line feed in the user name") << u"Kubuser\nDELE x"_s << u"pw"_s << u"user name"_s;
    QTest::newRow("a tab in the user name") << u"Kub\tuser"_s << u"pw"_s << u"user name"_s;
    QTest::newRow("0x1F in the user name") << u"Kubuser\x1f"_s << u"pw"_s << u"user name"_s;
    QTest::newRow("a carriage return in the password") << u"Kubuser"_s << u"pw\rSTAT"_s << u"password"_s;
    QTest::newRow("an escape in the password") << u"Kubuser"_s << u"\x1bpw"_s << u"password"_s;
    QTest::newRow("DEL in the password") << u"Kubuser"_s << u"pw\x7f"_s << u"password"_s;
    // Blanks, the last printable ASCII character and letters beyond ASCII are
    // no control characters.
    QTest::newRow("blanks, tilde and accents") << u"Jürgen Ø"_s << u" p w~é"_s << QString();
}

void TestGraphicsLocations::loginWithControlCharactersIsRefused()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, refused);
    QVERIFY(settle());
    // Taken before the attempt, so the test can show that a refused login causes no keyring write
    // at all.
    const int writesBefore = m_secrets->writes;
    bool openAfterOk = false;
    QString refusal;
    // Captures by reference, which works because it runs inside cmdLoginClick while these locals
    // are alive. A dialog still visible after Ok means the login was refused, and rejecting it
    // lets cmdLoginClick return.
    QTimer::singleShot(0, this, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<LoginDialog *>(widget); dialog && dialog->isVisible()) {
                dialog->userBox()->setText(user);
                dialog->passwordBox()->setText(password);
                dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
                openAfterOk = dialog->isVisible();
                if (dialog->refusalLabel()->isVisible())
                    refusal = dialog->refusalLabel()->text();
                if (openAfterOk)
                    dialog->reject();
            }
        }
    });
    window()->cmdLoginClick();
    // An accepted login is kept as typed: the user in QSettings, and the password under the
    // keyring key the store started with.
    if (refused.isEmpty()) {
        QVERIFY(!openAfterOk);
        QVERIFY(refusal.isEmpty());
        QCOMPARE(QSettings().value(u"graphicsLocations/ftpUser"_s).toString(), user);
        QCOMPARE(m_secrets->entries.value(u"ftp/password"_s), password);
        return;
    }
    QVERIFY(openAfterOk);
    QVERIFY2(refusal.startsWith(u"The "_s + refused + u" holds a control character"_s), qPrintable(refusal));
    // The synchronisation window's boxes hand their login to the same place:
    // it is not kept either.
    m_app->mainWindow()->graphicsLocations()->keepLogin(user, password);
    // init cleared QSettings and nothing was accepted, so no user key exists, and the previous
    // user and kept password stay in effect.
    QVERIFY(!QSettings().contains(u"graphicsLocations/ftpUser"_s));
    QCOMPARE(m_secrets->writes, writesBefore);
    QCOMPARE(m_app->graphicsPlaces()->ftpUser(), u"Kubuser"_s);
    QCOMPARE(m_app->graphicsPlaces()->ftpServer().password, u"secret"_s);
}

void TestGraphicsLocations::passwordThatCannotBeKeptIsToldOnce_data()
{
    // keyringAvailable and failing set the fake store's state; told lists the expected messages,
    // each one as its title and text joined by a bar.
    QTest::addColumn<bool>("keyringAvailable");
    QTest::addColumn<bool>("failing");
    QTest::addColumn<QStringList>("told");

    QTest::newRow("kept in the keyring") << true << false << QStringList();
    QTest::newRow("no keyring")
        << false << false
        << QStringList{u"FTP Login|No keyring: the FTP password is kept until the program closes."_s};
    QTest::newRow("keyring refuses")
        << true << true
        << QStringList{
               u"FTP Login|The keyring did not keep the FTP password: it is kept until the program closes."_s};
}

void TestGraphicsLocations::passwordThatCannotBeKeptIsToldOnce()
{
    QFETCH(bool, keyringAvailable);
    QFETCH(bool, failing);
    QFETCH(QStringList, told);
    QVERIFY(settle());
    QStringList shown;
    // Captures messages in the same title|text shape as the rows' told lists.
    window()->setShowMessage(
        [&shown](const QString &title, const QString &text) { shown << title + u'|' + text; });
    m_secrets->keyringAvailable = keyringAvailable;
    m_secrets->failing = failing;

    // Two logins in one run: the user hears of it at the first.
    GraphicsLocationsView *view = m_app->mainWindow()->graphicsLocations();
    // The same told list is expected after both logins, so a message repeated for the second login
    // would make shown longer than told.
    for (const QString &password : {u"n3w"_s, u"n3wer"_s}) {
        view->keepLogin(u"venue"_s, password);
        // The store answers in order: this read's answer comes after the write's.
        auto answered = std::make_shared<bool>(false);
        // The flag is shared so it outlives this loop pass even if the answer comes late; waiting
        // for the read means the write before it has already been answered.
        m_secrets->read(u"ftp/password"_s,
                        [answered](SecretStore::Status, const QString &) { *answered = true; });
        QVERIFY(QTest::qWaitFor([&] { return *answered; }, 20000));
        QCOMPARE(shown, told);
    }
    // Forgotten or not at exit, the password serves this run.
    QCOMPARE(m_app->graphicsPlaces()->ftpServer().password, u"n3wer"_s);
}

void TestGraphicsLocations::lanPlaceMayBeAFolderOfThisPc()
{
    QVERIFY(settle());
    QTest::mouseClick(m_app->mainWindow()->cmdFTP(), Qt::LeftButton);
    QVERIFY(settle());
    // The server's box cleared: its test, rerun whenever the window is
    // activated, says nothing on the status lines from here on.
    QTest::mouseClick(window()->chkFTPStore(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(settle());
    // The picture buttons keep a status line of their own, which must repeat the window's.
    PictureButtons *buttons = m_app->mainWindow()->pictureButtons();

    // Neither a share nor an absolute folder: the status lines say what is.
    window()->txtLocalLAN()->setText(u"LANPC/pix"_s);
    QVERIFY(settle());
    QVERIFY(window()->shpLAN()->styleSheet().contains(u"#000000"_s));
    // Both status lines must show this same explanation text exactly.
    const QString expected = QString::fromUtf16(kLanPathExpectedText);
    QCOMPARE(window()->lblStatus()->text(), expected);
    QCOMPARE(buttons->lblStatus()->text(), expected);

    // The same folders as a folder of this PC (a share mounted here would do).
    const QString lan = m_lanRoot.path() + u"/LANPC/pix/"_s;
    window()->txtLocalLAN()->setText(lan);
    QVERIFY(settle());
    QVERIFY(window()->shpLAN()->styleSheet().contains(u"#00ff00"_s));
    // With the FTP box cleared and the LAN folders found, nothing is left to report.
    QVERIFY(window()->lblStatus()->text().isEmpty());

    // A logo stored now goes there too.
    m_app->mainWindow()->databasePanel()->txtSearchClub()->setText(u"NYAC"_s);
    QImage logo(20, 10, QImage::Format_RGB32);
    logo.fill(Qt::darkYellow);
    // saved() is known at once, but the copy in the LAN folder may appear later, so the file is
    // polled for.
    QVERIFY(buttons->takePicture(PictureKind::ClubLogo, logo).saved());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lan + u"Club_Logos/NYAC.bmp"_s), 20000);
    // The LAN copy must match, byte for byte, the file kept in the data folder's graphics tree.
    QCOMPARE(fileBytes(lan + u"Club_Logos/NYAC.bmp"_s),
             fileBytes(dataFolder() + u"graphics/pix/Club_Logos/NYAC.bmp"_s));
}

QTEST_MAIN(TestGraphicsLocations)
#include "tst_graphicslocations.moc"
