/*
 * Qt Test cases that run the application against a data folder under the documents location. They
 * check that the database is read while the main window loads, and that closing the program offers
 * to save, drops an import that is running, and handles a save that fails. init writes the CSV
 * files and builds a new Application with socket and sound factories and an end callback that
 * counts its calls. cleanup destroys the application and then deletes the folder. The tests either
 * replace the application's questions with lambdas, or answer its real message boxes from
 * zero-delay timers that fire inside the modal loop.
 */
#include "core/database/database.h"
#include "gui/app/application.h"
#include "gui/app/framewindow.h"
#include "gui/app/mainwindow.h"
#include "gui/app/messagebox.h"
#include "gui/database/databaselistview.h"
#include "gui/database/databasepanel.h"
#include "gui/database/importwizard.h"
#include "gui/database/loadscreen.h"
#include "platform/epollstripsockets.h"
#include "platform/openalsounddevice.h"

#include "support/filebytes.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Returns true only when the file opens and every byte is written, so a short write also fails the
// QVERIFY that calls it; WriteOnly truncates an existing file.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An unreadable or absent file yields the "<missing>" marker, so comparing it with the expected
// contents fails visibly.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A header row plus two fencers with CRLF endings; the load test counts these two, and the
// shutdown tests compare the file with this text to tell whether a save happened.
const QByteArray kFencers = "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\r\n"
                            "Smith,John,,Club A,CA,France\r\n"
                            "Jones,Mary,,Club B,CB,Wales\r\n";

} // namespace

// The database in the program's life cycle: read while the main window
// loads, offered for saving when the program ends.
class TestDatabaseStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void mainWindowLoadReadsTheDatabase();
    void shutdownOffersToSave_data();
    void shutdownOffersToSave();
    void shutdownDuringAnImportDropsIt();
    void failedSaveAtShutdownAsksToQuit_data();
    void failedSaveAtShutdownAsksToQuit();
    void failedSaveQuestionKeepsTheProgramOnEscape();
    void shutdownQuestionAsShown();

private:
    // Ends with a slash so callers append bare file names.
    QString dataFolder() const { return m_documents + u"/CorvData/"; }

    QString m_documents;
    // Owned per test: created in init and reset in cleanup before the folder is removed.
    std::unique_ptr<Application> m_app;
    // Counts calls of the end callback given to Application; reset in each init.
    int m_endCalls = 0;
};

void TestDatabaseStartup::init()
{
    m_documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents path must lie under HOME before anything is written, since cleanup removes it
    // recursively.
    QVERIFY(m_documents.startsWith(qEnvironmentVariable("HOME")));
    QVERIFY(testfiles::makeDataTree(m_documents));
    QVERIFY(writeBytes(dataFolder() + u"fencers.csv"_s, kFencers));
    // Unlike fencers.csv, this file has no header row; its two countries match the count in the
    // load test.
    QVERIFY(writeBytes(dataFolder() + u"countries.csv"_s, "FRA,France,fra.bmp\r\nWAL,Wales,wal.bmp\r\n"));

    m_endCalls = 0;
    PlatformServices services;
    services.stripSockets = [] {
        return std::make_unique<EpollStripSockets>();
    };
    services.openSoundDevice = [](QString *error) -> std::unique_ptr<SoundDevice> {
        return OpenAlSoundDevice::open(error);
    };
    // The callback ignores its exit code and only counts, so a test can check that the program
    // ended once or not at all.
    m_app = std::make_unique<Application>(std::move(services), [this](int) { ++m_endCalls; });
}

void TestDatabaseStartup::cleanup()
{
    // The application goes first, then the folder it was using.
    m_app.reset();
    QDir(m_documents).removeRecursively();
}

void TestDatabaseStartup::mainWindowLoadReadsTheDatabase()
{
    QVERIFY(writeBytes(dataFolder() + u"clubs.csv"_s, "Club Name,Club Abrev\r\nClub A,A\r\n"));
    // The question comes before the main window shows; answer "Extract".
    MessageBoxWindow *box = m_app->messageBox();
    // Starts true so that, if the box never waits, the check that the main window was hidden
    // fails.
    bool mainWindowShown = true;
    bool progressShown = false;
    // Captures locals by reference; that is valid because main() runs the whole load and returns
    // before they go out of scope.
    connect(box, &MessageBoxWindow::waitStarted, this, [&] {
        mainWindowShown = m_app->mainWindow() && m_app->mainWindow()->isVisible();
        progressShown =
            m_app->mainWindow() && m_app->mainWindow()->databasePanel()->loadScreen()->isVisible();
        box->cancelButtonClick();
    });

    QVERIFY(m_app->main());
    QVERIFY(!mainWindowShown);
    QVERIFY(progressShown);

    DatabasePanel *panel = m_app->mainWindow()->databasePanel();
    QVERIFY(!panel->loadScreen()->isVisible());
    QCOMPARE(m_app->database().fencers().count(), 2);
    QCOMPARE(m_app->database().clubs().count(), 2);
    QCOMPARE(m_app->database().countries().count(), 2);
    QCOMPARE(panel->lblFencerDatabase()->text(),
             u"Scroll Through Fencer Database, click to select. 2 fencers."_s);
    QCOMPARE(panel->lblClubDatabase()->text(), u"Scroll Through Club Database, click to select. 2 clubs."_s);
    QVERIFY(!panel->cmdSaveDatabase()->isEnabled());
    // Columns were set up from the lists' widths before the read.
    DatabaseListView *fencers = panel->lvwFencerData();
    // The width is converted to twips at 15 per pixel; for example 400 px gives 6000, and section
    // 0 must equal that column's width divided back by 15 and rounded.
    const QList<double> widths = fencers->list().columnWidthsTwips(fencers->width() * 15, 15);
    QCOMPARE(fencers->header()->sectionSize(0), qRound(widths[0] / 15));
    // The default-country controls moved into the database group.
    QCOMPARE(m_app->mainWindow()->txtDefaultCountry(), panel->txtDefaultCountry());
}

void TestDatabaseStartup::shutdownOffersToSave_data()
{
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("saved");

    // Columns in order: unsaved flag, answer to the question, whether it was asked, whether
    // fencers.csv was rewritten.
    QTest::newRow("unsaved, OK saves") << true << true << true << true;
    QTest::newRow("unsaved, Cancel still ends") << true << false << true << false;
    QTest::newRow("nothing unsaved, no question") << false << true << false << false;
}

void TestDatabaseStartup::shutdownOffersToSave()
{
    QFETCH(bool, unsaved);
    QFETCH(bool, ok);
    QFETCH(bool, asked);
    QFETCH(bool, saved);

    int questions = 0;
    // Returns false if defaults.kub already exists; that file would show that shutdown work began
    // before the question, and the save rows would then fail.
    m_app->setAskSaveBeforeQuit([&] {
        ++questions;
        // Asked before anything else of the shutdown happens.
        if (QFile::exists(dataFolder() + u"defaults.kub"_s))
            return false;
        return ok;
    });
    QVERIFY(m_app->main());
    Database &database = m_app->database();
    // The added fencer reaches the file only if the shutdown saves, which gives the saved column
    // something to check.
    database.fencers().add(
        {u"Brown, Ann"_s, {u"Brown"_s, u"Ann"_s, u""_s, u"Club C"_s, u"CC"_s, u"Chile"_s}});
    database.setUnsaved(unsaved);
    QCOMPARE(m_app->mainWindow()->databasePanel()->cmdSaveDatabase()->isEnabled(), unsaved);

    m_app->frameWindow()->close();
    // Every row ends the program, including the one answered with Cancel.
    QCOMPARE(m_endCalls, 1);
    QCOMPARE(questions, asked ? 1 : 0);
    const QByteArray fencers = readBytes(dataFolder() + u"fencers.csv"_s);
    QCOMPARE(fencers, saved ? kFencers + "Brown,Ann,,Club C,CC,Chile\r\n" : kFencers);
    // init writes no clubs.csv, so its existence shows that the save ran.
    QCOMPARE(QFile::exists(dataFolder() + u"clubs.csv"_s), saved);
}

void TestDatabaseStartup::shutdownDuringAnImportDropsIt()
{
    int questions = 0;
    m_app->setAskSaveBeforeQuit([&] {
        ++questions;
        return true;
    });
    QVERIFY(m_app->main());
    Database &database = m_app->database();
    database.setUnsaved(true);
    // QPointer becomes null when the window is deleted, which the last check relies on.
    const QPointer<MainWindow> mainWindow = m_app->mainWindow();
    ImportWizard *wizard = mainWindow->databasePanel()->importWizard();
    wizard->setTemplateFolder(QStringLiteral(IMPORT_TEMPLATE_DIR));

    // The program is told to end when the import first hands on events.
    QByteArray exportBytes = "Name,Club,Abbreviation,Nation\r\n";
    // Three hundred quoted rows, each with a comma inside the name field, give the import enough
    // work to hand on events before it finishes.
    for (int n = 0; n < 300; ++n)
        exportBytes += "\"Fencer" + QByteArray::number(n) + ", Ann\",Club A,CA,France\r\n";
    const QString exportPath = dataFolder() + u"export.csv"_s;
    QVERIFY(writeBytes(exportPath, exportBytes));
    wizard->setChooseFile([&](const QString &) {
        // A zero-delay timer queues the quit, so it runs the first time the import processes
        // events, after the chooser has returned the path.
        QTimer::singleShot(0, m_app.get(), &Application::quitApplication);
        return exportPath;
    });
    QTest::mouseClick(mainWindow->databasePanel()->cmdUpdateDB(), Qt::LeftButton);

    QCOMPARE(m_endCalls, 1);
    // Dropped as by Abort, and the half-imported lists were not offered for saving.
    QCOMPARE(questions, 0);
    QCOMPARE(database.fencers().count(), 2);
    QCOMPARE(readBytes(dataFolder() + u"fencers.csv"_s), kFencers);
    // The windows the shutdown let go of go without taking anything along.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!mainWindow);
}

void TestDatabaseStartup::failedSaveAtShutdownAsksToQuit_data()
{
    QTest::addColumn<bool>("quitAnyway");
    QTest::newRow("Quit Without Saving") << true;
    QTest::newRow("Don't Quit, then save again") << false;
}

void TestDatabaseStartup::failedSaveAtShutdownAsksToQuit()
{
    QFETCH(bool, quitAnyway);

    QStringList asked;
    m_app->setAskSaveBeforeQuit([&] {
        asked.append(u"save?"_s);
        return true;
    });
    m_app->setAskQuitAfterFailedSave([&](const QString &error) {
        asked.append(u"quit? "_s + error);
        return quitAnyway;
    });
    QVERIFY(m_app->main());
    Database &database = m_app->database();
    database.fencers().add(
        {u"Brown, Ann"_s, {u"Brown"_s, u"Ann"_s, u""_s, u"Club C"_s, u"CC"_s, u"Chile"_s}});
    database.setUnsaved(true);
    // A folder where "clubs.csv" should be: the save fails and changes nothing.
    const QString clubs = dataFolder() + u"clubs.csv"_s;
    // A directory with the file's name makes writing clubs.csv fail.
    QVERIFY(QDir().mkdir(clubs));

    m_app->frameWindow()->close();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0], u"save?"_s);
    // The error passed to the question starts with the file name and a colon.
    QVERIFY2(asked[1].startsWith(u"quit? clubs.csv: "_s), qPrintable(asked[1]));
    QCOMPARE(readBytes(dataFolder() + u"fencers.csv"_s), kFencers);
    QCOMPARE(m_endCalls, quitAnyway ? 1 : 0);
    // Quitting is flagged only when the user chose to quit without saving.
    QCOMPARE(m_app->isQuitting(), quitAnyway);
    if (quitAnyway)
        return;

    // Still running with the data; once the folder is gone, the next close saves it.
    QVERIFY(m_app->mainWindow()->isVisible());
    QVERIFY(database.isUnsaved());
    // rmdir succeeds only on an empty directory, so this also shows nothing was written into it.
    QVERIFY(QDir().rmdir(clubs));
    m_app->frameWindow()->close();
    // The third entry is a second save question; the quit question is not asked again once the
    // save succeeds.
    QCOMPARE(asked.size(), 3);
    QCOMPARE(m_endCalls, 1);
    QCOMPARE(readBytes(dataFolder() + u"fencers.csv"_s), kFencers + "Brown,Ann,,Club C,CC,Chile\r\n");
}

void TestDatabaseStartup::failedSaveQuestionKeepsTheProgramOnEscape()
{
    // The program's own question, answered with Escape as a hurried user might.
    m_app->setAskSaveBeforeQuit([] { return true; });
    QVERIFY(m_app->main());
    m_app->database().setUnsaved(true);
    const QString clubs = dataFolder() + u"clubs.csv"_s;
    QVERIFY(QDir().mkdir(clubs));

    QString title;
    QString text;
    QStringList buttons;
    // close() blocks while the modal box runs, so this timer fires inside that box's loop; if no
    // QMessageBox is active it does nothing, and the title check fails.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        for (const QAbstractButton *button : box->buttons())
            buttons.append(button->text());
        QTest::keyClick(box, Qt::Key_Escape);
    });
    m_app->frameWindow()->close();

    QCOMPARE(title, u"Database not saved"_s);
    QVERIFY2(text.contains(u"clubs.csv: "_s), qPrintable(text));
    // Sorted so the check does not depend on the order the buttons are laid out.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{u"Don't Quit"_s, u"Quit Without Saving"_s}));
    QCOMPARE(m_endCalls, 0);
    QVERIFY(!m_app->isQuitting());
    // The database stays unsaved, so a later close would offer the save again.
    QVERIFY(m_app->database().isUnsaved());
    QVERIFY(QDir().rmdir(clubs));
}

void TestDatabaseStartup::shutdownQuestionAsShown()
{
    // The program's own question; Cancel ends the program without saving.
    QVERIFY(m_app->main());
    m_app->database().setUnsaved(true);

    QString title;
    QString text;
    // Starts as empty flags, so the comparison fails if the box never appears.
    QMessageBox::StandardButtons buttons;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        buttons = box->standardButtons();
        box->button(QMessageBox::Cancel)->click();
    });
    m_app->frameWindow()->close();

    QCOMPARE(title, u"Save before quitting?"_s);
    QCOMPARE(text, u"You have unsaved new data. Save before exiting?"_s);
    QCOMPARE(buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(m_endCalls, 1);
    // Cancel ends the program but leaves fencers.csv as init wrote it.
    QCOMPARE(readBytes(dataFolder() + u"fencers.csv"_s), kFencers);
}

QTEST_MAIN(TestDatabaseStartup)
#include "tst_databasestartup.moc"
