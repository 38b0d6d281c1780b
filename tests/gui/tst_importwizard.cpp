// The import wizard on the main window: the import button, its file choice,
// the progress window with Abort and the message boxes, over a small data
// folder and the templates shipped with the program.
#include "core/app/datafolders.h"
#include "core/database/database.h"
#include "core/database/databasereader.h"
#include "core/database/importer.h"
#include "core/database/importrules.h"
#include "gui/app/messagebox.h"
#include "gui/database/databaselistview.h"
#include "gui/database/databasepanel.h"
#include "gui/database/importwizard.h"
#include "gui/database/loadscreen.h"
#include "gui/database/searchbox.h"

#include "support/filebytes.h"
#include "support/namedpipe.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using testfiles::fileBytes;
using testfiles::writeBytes;

namespace {

// Both folders come from build definitions: the templates are matched against an export's header,
// and the example folder supplies ready-made export files.
const QString kTemplateFolder = QStringLiteral(IMPORT_TEMPLATE_DIR);
const QString kExampleFolder = QStringLiteral(IMPORT_EXAMPLE_DIR);

// Written before each test with CRLF line ends: one fencer, two clubs and two countries. Tests
// compare the files against these bytes to show that nothing was rewritten.
const QByteArray kFencersFile = "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\r\n"
                                "Lambert,Claire,,Lames de Lune,LDL,France\r\n";
const QByteArray kClubsFile = "Club Name,Club Abrev\r\nLames de Lune,LDL\r\nHarbor Point FC,HPFC\r\n";
const QByteArray kCountriesFile = "FRA,France,fra.bmp\r\nUSA,United States,usa.bmp\r\n";

// Answers the club extraction question with Skip, so reading the files never waits on the user.
class SkipProgress final : public DatabaseReadProgress
{
public:
    ClubExtractionAnswer askClubExtraction() override { return ClubExtractionAnswer::Skip; }
};

// One message the wizard would have shown, recorded instead by the hook set in init.
struct Shown
{
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

// Every row as the view shows it: its columns joined by ";".
QStringList shownRows(const DatabaseListView *view)
{
    // Reads through the view's own model, so the rows come in the order the view displays them.
    const QAbstractItemModel *model = view->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList columns;
        for (int column = 0; column < model->columnCount(); ++column)
            columns.append(model->index(row, column).data().toString());
        rows.append(columns.join(u';'));
    }
    return rows;
}

// An export for the template "Header2.csv" with this many fencers, all new.
QByteArray manyFencers(int count)
{
    // Each name holds a comma, a blank and two more names, which the import splits into last,
    // first and middle. For n = 250 this gives Fencer250, Ann, Lee and club 250 % 5 = 0, the last
    // line the test expects in fencers.csv.
    QByteArray bytes = "\"Name\",\"Club\",\"Abbreviation\",\"Nation\"\r\n";
    for (int n = 1; n <= count; ++n)
        bytes += u"\"Fencer%1, Ann Lee\",\"Club %2\",\"C%2\",\"France\"\r\n"_s.arg(n).arg(n % 5).toLatin1();
    return bytes;
}

} // namespace

class TestImportWizard final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void templateFolder_data();
    void templateFolder();
    void init();
    void cleanup();
    void importsTheChosenFile();
    void progressWhileImporting_data();
    void progressWhileImporting();
    void nothingChanges_data();
    void nothingChanges();
    void failedSaveIsReported();
    void replacedCharactersAreReported();
    void longLineIsNamedAndTheWindowAnswers();
    void namedPipeIsNotRead();
    void importAfterEditedFencersFile_data();
    void importAfterEditedFencersFile();
    void listsFollowTheImportInFewSteps();

private:
    QString dataFolder() const { return m_folders.dataFolder; }
    QString writeExport(const QByteArray &bytes);
    void clickImport();

    QTemporaryDir m_dir;
    DataFolders m_folders;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<PictureFinder> m_pictures;
    // Parent of the panel, so resetting it in cleanup also destroys the panel, which m_panel only
    // points at.
    std::unique_ptr<QWidget> m_window;
    // The message box handed to the wizard; every wait it starts is counted in m_questions and
    // ended at once with OK.
    std::unique_ptr<MessageBoxWindow> m_box;
    DatabasePanel *m_panel = nullptr;
    // What the file chooser hook returns; left empty, it acts as Cancel.
    QString m_chosen;
    // Optional hook run inside the chooser, so a test can queue a look at the windows while the
    // import that follows is running.
    std::function<void()> m_onChoose;
    // The folder the chooser was opened in, one entry per call.
    QStringList m_chooserFolders;
    QList<Shown> m_shown;
    int m_questions = 0;
};

void TestImportWizard::templateFolder_data()
{
    // Each row lists files to create beside the program (bin) and in the installed share folder,
    // where a name ending in a slash makes a folder instead; expected names the folder
    // importTemplateFolder must pick.
    QTest::addColumn<QStringList>("programFiles");
    QTest::addColumn<QStringList>("installedFiles");
    QTest::addColumn<QString>("expected");

    QTest::newRow("beside the program first")
        << QStringList{u"Header1.csv"_s} << QStringList{u"Header1.csv"_s} << u"bin"_s;
    QTest::newRow("installed only") << QStringList{} << QStringList{u"Header2.csv"_s} << u"share"_s;
    // Header50 still counts as a template, so bin wins; the next row shows that Header51, Header0,
    // Header01 and a lower-case name do not count.
    QTest::newRow("Header50 is the last")
        << QStringList{u"Header50.csv"_s} << QStringList{u"Header1.csv"_s} << u"bin"_s;
    QTest::newRow("other names do not count")
        << QStringList{u"Header51.csv"_s, u"Header0.csv"_s, u"Header01.csv"_s, u"header1.csv"_s}
        << QStringList{u"Header7.csv"_s} << u"share"_s;
    QTest::newRow("a folder is no template")
        << QStringList{u"Header1.csv/"_s} << QStringList{u"Header3.csv"_s} << u"share"_s;
    // With no template in either place, the program's own folder is the answer.
    QTest::newRow("neither: the program's folder") << QStringList{} << QStringList{} << u"bin"_s;
}

void TestImportWizard::templateFolder()
{
    QFETCH(QStringList, programFiles);
    QFETCH(QStringList, installedFiles);
    QFETCH(QString, expected);

    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    const QDir root(prefix.path());
    const QString bin = root.filePath(u"bin"_s);
    const QString share = root.filePath(u"share/stripmonitor"_s);
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(QDir().mkpath(share));
    // Each folder is paired with its names, and every file gets a small two-line body.
    for (const auto &[folder, names] : {std::pair{bin, programFiles}, std::pair{share, installedFiles}}) {
        for (const QString &name : names) {
            const QString path = QDir(folder).filePath(name);
            QVERIFY(name.endsWith(u'/') ? QDir().mkpath(path) : writeBytes(path, "Last\r\nName\r\n"));
        }
    }

    const QString expectedFolder = expected == u"bin" ? bin : share;
    // importTemplateFolder gets only the program folder and must reach share/stripmonitor beside
    // it by itself; cleanPath evens out any relative steps before the comparison.
    QCOMPARE(QDir::cleanPath(importTemplateFolder(bin)), QDir::cleanPath(expectedFolder));
}

void TestImportWizard::init()
{
    QVERIFY(m_dir.isValid());
    // The whole set of folders is derived from the temporary directory, which takes the place of
    // Documents.
    m_folders = DataFolders::fromDocuments(m_dir.path());
    QVERIFY(QDir().mkpath(dataFolder()));
    QVERIFY(writeBytes(dataFolder() + u"fencers.csv"_s, kFencersFile));
    QVERIFY(writeBytes(dataFolder() + u"clubs.csv"_s, kClubsFile));
    QVERIFY(writeBytes(dataFolder() + u"countries.csv"_s, kCountriesFile));

    m_database = std::make_unique<Database>();
    m_window = std::make_unique<QWidget>();
    m_window->resize(700, 700);
    m_pictures = std::make_unique<PictureFinder>(m_folders);
    // Owned by m_window through the parent argument; m_panel only points at it.
    m_panel = new DatabasePanel(*m_database, m_folders, *m_pictures, m_window.get(), ScreenMetrics{});
    // Columns are set up before the files are read, and SkipProgress means init never asks the
    // club question.
    m_panel->setUpColumns();
    SkipProgress progress;
    m_panel->readDatabaseFiles(progress);

    // The club question after an abort is answered "Skip" at once.
    m_questions = 0;
    m_box = std::make_unique<MessageBoxWindow>(ScreenMetrics{});
    // Every wait is counted and then ended with OK; progressWhileImporting expects exactly one
    // after an abort and none otherwise.
    connect(m_box.get(), &MessageBoxWindow::waitStarted, this, [this] {
        ++m_questions;
        m_box->okButtonClick();
    });

    // Reset on every run, because the same test object serves every test and data row.
    m_chosen.clear();
    m_onChoose = nullptr;
    m_chooserFolders.clear();
    m_shown.clear();
    ImportWizard *wizard = m_panel->importWizard();
    // Points the wizard at the shipped templates wherever the test binary runs.
    wizard->setTemplateFolder(kTemplateFolder);
    wizard->setMessageBox([this] { return m_box.get(); });
    // Takes the place of the file dialog: it records the folder, runs the test's optional hook,
    // then returns m_chosen.
    wizard->setChooseFile([this](const QString &folder) {
        m_chooserFolders.append(folder);
        if (m_onChoose)
            m_onChoose();
        return m_chosen;
    });
    // Collects messages in m_shown so that no message box blocks the test.
    wizard->setShowMessage([this](QMessageBox::Icon icon, const QString &title, const QString &text) {
        m_shown.append({icon, title, text});
    });

    m_window->show();
    // The window must be exposed so that clicks and visibility checks behave as they do on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestImportWizard::cleanup()
{
    // The window goes first because the panel it owns was built on the database.
    m_window.reset();
    m_box.reset();
    m_database.reset();
    // Removing the data folder keeps the next test from seeing export or backup files left behind.
    QVERIFY(QDir(dataFolder()).removeRecursively());
}

QString TestImportWizard::writeExport(const QByteArray &bytes)
{
    // Every test writes its export to the same name; an empty result means the write failed, which
    // callers check.
    const QString path = dataFolder() + u"export.csv"_s;
    return writeBytes(path, bytes) ? path : QString();
}

void TestImportWizard::clickImport()
{
    QTest::mouseClick(m_panel->cmdUpdateDB(), Qt::LeftButton);
}

void TestImportWizard::importsTheChosenFile()
{
    QCOMPARE(m_panel->cmdUpdateDB()->text(), u"Database Import Wizard"_s);
    QVERIFY(m_panel->cmdUpdateDB()->isEnabled());
    // The example export is copied into the data folder, where the chooser is expected to open.
    m_chosen = writeExport(fileBytes(kExampleFolder + u"/export-combined.csv"_s));
    QVERIFY(!m_chosen.isEmpty());

    clickImport();

    // The chooser opened exactly once, in the data folder.
    QCOMPARE(m_chooserFolders, QStringList{dataFolder()});
    // "Nakamura, Ken" holds no blank after the comma to split a first name
    // off by: the row gives no fencer, and the user is told which.
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].icon, QMessageBox::Information);
    QCOMPARE(m_shown[0].text,
             u"1 row added no fencer: its last or first name is missing or does not begin "
             u"with a letter:\nline 4: \"Nakamura, Ken\",\"Harbor Point FC\",\"HPFC\",\"Japan\""_s);
    // No message box wait started: the import ran without asking about clubs.
    QCOMPARE(m_questions, 0);
    // The views show what was imported (entries replaced go to the end).
    QCOMPARE(shownRows(m_panel->lvwFencerData()),
             (QStringList{u"Lambert, Claire;Lambert;Claire;;Lames de Lune;LDL;France"_s,
                          u"Smith, John Paul;Smith;John;Paul;Riverside Fencing;RSF;United States"_s,
                          u"Garcia, Maria Elena;Garcia;Maria;Elena;Club Sol;CSOL;Spain"_s,
                          u"O'Brien, Sean Patrick;O'Brien;Sean;Patrick;Club Sol;CSOL;Ireland"_s,
                          u"De La Cruz, Ana Lucia;De La Cruz;Ana;Lucia;Riverside Fencing;RSF;Mexico"_s,
                          u"Kowalski, Piotr Jan;Kowalski;Piotr;Jan;Wisla Sabre;WS;Poland"_s}));
    // The two clubs read from clubs.csv plus the three new ones in the imported fencer rows give
    // five.
    QCOMPARE(shownRows(m_panel->lvwClubData()).size(), 5);
    QCOMPARE(m_panel->lblFencerDatabase()->text(),
             u"Scroll Through Fencer Database, click to select. 6 fencers."_s);
    QCOMPARE(m_panel->lblClubDatabase()->text(),
             u"Scroll Through Club Database, click to select. 5 clubs."_s);

    // Saved at once: the save button ends disabled.
    QVERIFY(fileBytes(dataFolder() + u"fencers.csv"_s)
                .contains("\r\nKowalski,Piotr,Jan,Wisla Sabre,WS,Poland\r\n"));
    QVERIFY(fileBytes(dataFolder() + u"clubs.csv"_s).contains("\r\nWisla Sabre,WS\r\n"));
    // A disabled save button means the database was written with nothing left unsaved.
    QVERIFY(!m_panel->cmdSaveDatabase()->isEnabled());
    QVERIFY(m_panel->cmdUpdateDB()->isEnabled());
    QVERIFY(!m_panel->loadScreen()->isVisible());
}

void TestImportWizard::progressWhileImporting_data()
{
    QTest::addColumn<bool>("abort");
    QTest::newRow("runs to the end") << false;
    QTest::newRow("Abort clicked") << true;
}

void TestImportWizard::progressWhileImporting()
{
    QFETCH(bool, abort);
    // More than 100 records, so the import reaches the point where it hands on events.
    constexpr int kRecords = 250;
    m_chosen = writeExport(manyFencers(kRecords));
    QVERIFY(!m_chosen.isEmpty());
    const QStringList fencersBefore = shownRows(m_panel->lvwFencerData());

    // The import hands on events at its 100th record, where this looks at
    // the windows and may click Abort.
    LoadScreen *window = m_panel->loadScreen();
    // Each default is the opposite of the value the test expects, so a snapshot that never ran
    // fails every check, not just seen.
    struct
    {
        bool seen = false, importEnabled = true, windowShown = false, abortShown = false;
        bool counterShown = false, blocked = true;
        QString message, fencerLabel, clubLabel, count;
    } during;
    // The zero timer fires only once the import hands on events, after the chooser has returned.
    m_onChoose = [&] {
        QTimer::singleShot(0, this, [&] {
            during.seen = true;
            during.importEnabled = m_panel->cmdUpdateDB()->isEnabled();
            during.windowShown = window->isVisible();
            during.abortShown = window->cmdAbortUpdate()->isVisible();
            during.counterShown = window->lblRecordNum()->isVisible();
            // Counts as blocked if a modal widget is active or the main window is disabled, since
            // either would stop the user clicking.
            during.blocked = QApplication::activeModalWidget() != nullptr || !m_window->isEnabled();
            during.message = window->lblWaitScreen()->text();
            during.fencerLabel = m_panel->lblFencerDatabase()->text();
            during.clubLabel = m_panel->lblClubDatabase()->text();
            during.count = window->lblRecordNum()->text();
            // Abort is clicked from inside the import's own event processing.
            if (abort)
                QTest::mouseClick(window->cmdAbortUpdate(), Qt::LeftButton);
        });
    };

    clickImport();

    QVERIFY(during.seen);
    QVERIFY(!during.importEnabled);
    QVERIFY(during.windowShown);
    QVERIFY(during.abortShown);
    QVERIFY(during.counterShown);
    QVERIFY(!during.blocked);
    QCOMPARE(during.message, u"Importing Data... please wait. This can take a while."_s);
    // While the import runs, the count labels lose their numbers.
    QCOMPARE(during.fencerLabel, u"Scroll Through Fencer Database, click to select. "_s);
    QCOMPARE(during.clubLabel, u"Scroll Through Club Database, click to select. "_s);
    // The counter shows the records handled so far, which is more than zero by then.
    QVERIFY(during.count.toInt() > 0);

    QVERIFY(m_panel->cmdUpdateDB()->isEnabled());
    QVERIFY(!window->isVisible());
    QVERIFY(window->cmdAbortUpdate()->isHidden());
    // Save ends disabled both ways: after a full run the data was saved, and after an abort it was
    // read again untouched.
    QVERIFY(!m_panel->cmdSaveDatabase()->isEnabled());
    QCOMPARE(m_shown.size(), 0);
    if (abort) {
        // Dropped by reading the untouched files again, club question and all.
        QCOMPARE(shownRows(m_panel->lvwFencerData()), fencersBefore);
        QCOMPARE(shownRows(m_panel->lvwClubData()).size(), 2);
        QCOMPARE(fileBytes(dataFolder() + u"fencers.csv"_s), kFencersFile);
        QCOMPARE(fileBytes(dataFolder() + u"clubs.csv"_s), kClubsFile);
        // The single question counted comes from reading the files again.
        QCOMPARE(m_questions, 1);
        QCOMPARE(m_panel->lblFencerDatabase()->text(),
                 u"Scroll Through Fencer Database, click to select. 1 fencers."_s);
    } else {
        // The one fencer read in init plus all 250 imported.
        QCOMPARE(m_database->fencers().count(), 1 + kRecords);
        QCOMPARE(shownRows(m_panel->lvwFencerData()).size(), 1 + kRecords);
        QVERIFY(fileBytes(dataFolder() + u"fencers.csv"_s)
                    .endsWith("\r\nFencer250,Ann,Lee,Club 0,C0,France\r\n"));
        QCOMPARE(m_questions, 0);
        QCOMPARE(m_panel->lblFencerDatabase()->text(),
                 u"Scroll Through Fencer Database, click to select. 251 fencers."_s);
    }
}

void TestImportWizard::nothingChanges_data()
{
    QTest::addColumn<bool>("chooses");
    QTest::addColumn<QByteArray>("exportBytes");
    QTest::addColumn<bool>("sorry");

    // Cancel chooses nothing, so m_chosen stays empty from init; the other rows choose a file that
    // no template accepts.
    QTest::newRow("Cancel") << false << QByteArray() << false;
    QTest::newRow("header no template knows")
        << true << QByteArray("Surname,Given\r\nSmith,John\r\n") << true;
    QTest::newRow("empty file") << true << QByteArray() << true;
}

void TestImportWizard::nothingChanges()
{
    QFETCH(bool, chooses);
    QFETCH(QByteArray, exportBytes);
    QFETCH(bool, sorry);

    if (chooses)
        m_chosen = writeExport(exportBytes);
    // Changes of other kinds that are still unsaved stay so.
    m_database->setUnsaved(true);
    const QStringList fencers = shownRows(m_panel->lvwFencerData());
    const QStringList clubs = shownRows(m_panel->lvwClubData());
    const QString fencerLabel = m_panel->lblFencerDatabase()->text();

    clickImport();

    QCOMPARE(m_chooserFolders.size(), 1);
    QCOMPARE(m_shown.size(), sorry ? 1 : 0);
    if (sorry) {
        QCOMPARE(m_shown[0].icon, QMessageBox::NoIcon);
        QCOMPARE(m_shown[0].title, u"Sorry..."_s);
        QCOMPARE(m_shown[0].text, u"Could not read that data format, sorry."_s);
    }
    QCOMPARE(shownRows(m_panel->lvwFencerData()), fencers);
    QCOMPARE(shownRows(m_panel->lvwClubData()), clubs);
    QCOMPARE(m_panel->lblFencerDatabase()->text(), fencerLabel);
    QCOMPARE(fileBytes(dataFolder() + u"fencers.csv"_s), kFencersFile);
    QCOMPARE(fileBytes(dataFolder() + u"clubs.csv"_s), kClubsFile);
    // Save stays enabled: the unsaved flag set before the import was neither cleared nor saved
    // away.
    QVERIFY(m_panel->cmdSaveDatabase()->isEnabled());
    QVERIFY(m_panel->cmdUpdateDB()->isEnabled());
    QVERIFY(!m_panel->loadScreen()->isVisible());
}

void TestImportWizard::failedSaveIsReported()
{
    // A folder where "fencers.csv" should be cannot be replaced by a file.
    QVERIFY(QFile::remove(dataFolder() + u"fencers.csv"_s));
    // A folder under the same name makes writing fencers.csv fail.
    QVERIFY(QDir().mkpath(dataFolder() + u"fencers.csv"_s));
    m_chosen = writeExport(fileBytes(kExampleFolder + u"/export-combined.csv"_s));

    clickImport();

    // Six fencers stay in memory, the one read in init plus five imported, even though the save
    // failed.
    QCOMPARE(m_database->fencers().count(), 6);
    // After the rows that did not go in as they were (importsTheChosenFile).
    QCOMPARE(m_shown.size(), 2);
    QCOMPARE(m_shown[1].icon, QMessageBox::Warning);
    QVERIFY2(m_shown[1].text.startsWith(u"The imported data could not be saved:\n"_s),
             qPrintable(m_shown[1].text));
    // The text goes on past its fixed opening line with the reason for the failure.
    QVERIFY(m_shown[1].text.size() > u"The imported data could not be saved:\n"_s.size());
    // Still unsaved: the button is there for another try.
    QVERIFY(m_panel->cmdSaveDatabase()->isEnabled());
    QVERIFY(m_panel->cmdUpdateDB()->isEnabled());
}

void TestImportWizard::replacedCharactersAreReported()
{
    // UTF-8 without a mark, LF line ends: Łukasz of AZS Łódź, Åsa Berg.
    m_chosen = writeExport("Country,Club,First Name,Last Name\n"
                           "Poland,AZS \xc5\x81\xc3\xb3" "d\xc5\xba,Jan,\xc5\x81ukasz\n"
                           "Sweden,,\xc3\x85sa,Berg\n");
    QVERIFY(!m_chosen.isEmpty());

    clickImport();

    // mid(1) drops the fencer read in init. Characters the files cannot store are replaced, and
    // with no middle name the shown name ends in a blank.
    QCOMPARE(shownRows(m_panel->lvwFencerData()).mid(1),
             (QStringList{u"Lukasz, Jan ;Lukasz;Jan;;AZS L\u00f3dz;;Poland"_s,
                          u"Berg, \u00c5sa ;Berg;\u00c5sa;;;;Sweden"_s}));
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].icon, QMessageBox::Information);
    QCOMPARE(m_shown[0].title, u"Strip Monitor"_s);
    QVERIFY2(m_shown[0].text.startsWith(u"1 imported row held values the database files cannot store"_s),
             qPrintable(m_shown[0].text));
    // The report ends with the line number, then each original value with its replacement.
    QVERIFY2(
        m_shown[0].text.endsWith(u"\nline 2: \"\u0141ukasz\" as \"Lukasz\", \"AZS \u0141\u00f3d\u017a\" as "
                                 u"\"AZS L\u00f3dz\""_s),
        qPrintable(m_shown[0].text));
    // fencers.csv receives the replaced values, written with CRLF line ends.
    QVERIFY(fileBytes(dataFolder() + u"fencers.csv"_s).contains("\r\nLukasz,Jan,,AZS L\xf3" "dz,,Poland\r\n"));
}

void TestImportWizard::longLineIsNamedAndTheWindowAnswers()
{
    // One line of 64,000 quoted names after the header of "Header1.csv",
    // then a fencer.
    m_chosen = writeExport("Country,Club,First Name,Last Name\r\n" +
                           QByteArray("\"Smith, John\",").repeated(64000) + "\r\nIreland,,Sean,Byrne\r\n");
    QVERIFY(!m_chosen.isEmpty());
    // Events are handed on right after the long line: the progress window
    // is up and the main window takes input.
    bool seen = false;
    bool windowShown = false;
    bool blocked = true;
    // As in progressWhileImporting, the look runs only when the import hands on events, here just
    // after the long line.
    m_onChoose = [&] {
        QTimer::singleShot(0, this, [&] {
            seen = true;
            windowShown = m_panel->loadScreen()->isVisible();
            blocked = QApplication::activeModalWidget() != nullptr || !m_window->isEnabled();
        });
    };

    clickImport();

    QVERIFY(seen);
    QVERIFY(windowShown);
    QVERIFY(!blocked);
    QCOMPARE(shownRows(m_panel->lvwFencerData()).mid(1),
             QStringList{u"Byrne, Sean ;Byrne;Sean;;;;Ireland"_s});
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].icon, QMessageBox::Information);
    QCOMPARE(m_shown[0].title, u"Strip Monitor"_s);
    // Only the skipped line is reported, by its line number and the file's bare name.
    QCOMPARE(m_shown[0].text,
             u"Line 2 of \"export.csv\" was not imported: it is longer than 8192 characters."_s);
}

void TestImportWizard::namedPipeIsNotRead()
{
    const QString path = dataFolder() + u"export.csv"_s;
    // A named pipe sits at the export path; opening one for reading can wait for a writer, so the
    // wizard must refuse it and leave the data as it was.
    NamedPipe pipe(path);
    QVERIFY(pipe.isMade());
    m_chosen = path;

    clickImport();

    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].icon, QMessageBox::Warning);
    QCOMPARE(m_shown[0].text,
             u"The file \"%1\" was not imported: it is a named pipe, not a file."_s.arg(path));
    // Still only the fencer read in init.
    QCOMPARE(m_database->fencers().count(), 1);
    QVERIFY(m_panel->cmdUpdateDB()->isEnabled());
    QVERIFY(!m_panel->loadScreen()->isVisible());
}

void TestImportWizard::importAfterEditedFencersFile_data()
{
    QTest::addColumn<QByteArray>("fencersFile");
    QTest::addColumn<bool>("read");

    // With LF line ends the edited file is still read and its fencer is written back. With a
    // foreign header nothing is read, and the file is kept aside before it is replaced.
    QTest::newRow("LF line ends") << QByteArray(kFencersFile).replace("\r\n", "\n") << true;
    QTest::newRow("header of another program") << "Nom,Prenom\r\nLambert,Claire\r\n"_ba << false;
}

void TestImportWizard::importAfterEditedFencersFile()
{
    QFETCH(QByteArray, fencersFile);
    QFETCH(bool, read);

    // The program starts with the edited file.
    const QString fencers = dataFolder() + u"fencers.csv"_s;
    QVERIFY(writeBytes(fencers, fencersFile));
    // All three lists are emptied so the second read starts from the edited file alone, as at
    // program start.
    for (DatabaseListModel *list : {&m_database->fencers(), &m_database->clubs(), &m_database->countries()})
        list->clear();
    SkipProgress progress;
    m_panel->readDatabaseFiles(progress);
    QCOMPARE(m_database->fencers().count(), read ? 1 : 0);

    m_chosen = writeExport(fileBytes(kExampleFolder + u"/export-combined.csv"_s));
    clickImport();

    QVERIFY(fileBytes(fencers).contains("\r\nKowalski,Piotr,Jan,Wisla Sabre,WS,Poland\r\n"));
    // The fencer from the edited file survives only when that file was read.
    QCOMPARE(fileBytes(fencers).contains("\r\nLambert,Claire,,Lames de Lune,LDL,France\r\n"), read);
    // Backups are found by their _fencers.csv ending; one exists only when the edited file could
    // not be read.
    const QStringList backups = QDir(dataFolder()).entryList({u"*_fencers.csv"_s}, QDir::Files);
    // First the row without a fencer (importsTheChosenFile).
    QVERIFY(!m_shown.isEmpty());
    QVERIFY(m_shown.takeFirst().text.startsWith(u"1 row added no fencer: "_s));
    if (read) {
        QVERIFY(backups.isEmpty());
        QCOMPARE(m_shown.size(), 0);
        return;
    }
    // Kept aside, and the user told once where.
    QCOMPARE(backups.size(), 1);
    const QString backup = dataFolder() + backups[0];
    // The backup holds the edited file byte for byte.
    QCOMPARE(fileBytes(backup), fencersFile);
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].icon, QMessageBox::Information);
    // The message names both the new fencers.csv and the backup, each one in quotes.
    QVERIFY2(m_shown[0].text.contains(u'"' + fencers + u'"'), qPrintable(m_shown[0].text));
    QVERIFY2(m_shown[0].text.contains(u'"' + backup + u'"'), qPrintable(m_shown[0].text));
}

// The fencer list follows a large import in a few steps, not at every record,
// and what the user clicks in it during the import is the entry it shows.
void TestImportWizard::listsFollowTheImportInFewSteps()
{
    // Enough records that the list would change many times, yet at most ten model notices are
    // allowed for the whole import.
    constexpr int kRecords = 250;
    m_chosen = writeExport(manyFencers(kRecords));
    QVERIFY(!m_chosen.isEmpty());
    DatabaseListView *view = m_panel->lvwFencerData();
    DatabaseListModel &fencers = m_database->fencers();
    // Sorted by name, the imported fencers go before the one read.
    QHeaderView *header = view->header();
    // Clicking the first section of the header sorts the view by name, and the model must then
    // report itself sorted.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    QVERIFY(fencers.isSorted());
    int notices = 0;
    // Inserts, removals, resets and layout changes all count toward the limit of ten notices.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&fencers, signal, this, [&notices] { ++notices; });
    connect(&fencers, &QAbstractItemModel::modelReset, this, [&notices] { ++notices; });
    connect(&fencers, &QAbstractItemModel::layoutChanged, this, [&notices] { ++notices; });

    struct
    {
        bool seen = false, behind = false;
        QString clicked, nameBox;
    } during;
    m_onChoose = [&] {
        QTimer::singleShot(0, this, [&] {
            during.seen = true;
            // Another part of the program adds a fencer meanwhile, ahead of all.
            fencers.add({u"Aaron, Abe"_s, {u"Aaron"_s, u"Abe"_s, {}, {}, {}, {}}});
            during.behind = fencers.viewsBehind();
            // The user clicks the last fencer the list shows.
            const QModelIndex last = view->model()->index(view->model()->rowCount() - 1, 0);
            view->scrollTo(last);
            during.clicked = last.data().toString();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(last).center());
            during.nameBox = m_panel->txtSearchName()->text();
        });
    };

    clickImport();

    QVERIFY(during.seen);
    QVERIFY(during.behind);
    QVERIFY(!during.clicked.isEmpty());
    // The name box takes the clicked entry, so a click maps to the row shown, not to a model row
    // that has since moved.
    QCOMPARE(during.nameBox, during.clicked);
    QVERIFY2(notices <= 10, qPrintable(QString::number(notices)));
    // The fencer read in init, the one added during the import, and all 250 imported.
    QCOMPARE(fencers.count(), 2 + kRecords);
    QStringList texts;
    for (int row = 0; row < fencers.count(); ++row)
        texts.append(fencers.entry(row).text);
    QStringList shownTexts;
    for (const QString &row : shownRows(view))
        shownTexts.append(row.section(u';', 0, 0));
    // After the import the view matches the model row for row.
    QCOMPARE(shownTexts, texts);
    QCOMPARE(texts.first(), u"Aaron, Abe"_s);
    // The selection still points at the clicked entry after the rows around it have moved.
    QCOMPARE(fencers.entry(view->selectedRow()).text, during.clicked);
}

QTEST_MAIN(TestImportWizard)
#include "tst_importwizard.moc"
