/*
 * Drives the competitor editor panel of the whole application, which init builds as the program
 * starts, with real strip sockets and sound, faked shares, and a data folder seeded with fencer,
 * club and country CSV files and a few picture, logo and flag files. Most cases type into the
 * database panel's search boxes and click Add, or call the panel's click handlers, then read the
 * rows back through look() and the editor's competitor records. File dialogs, messages,
 * confirmations and login prompts are replaced through the panel's and the transfer view's
 * set...() hooks, so the cases record what would have been shown instead of waiting on it. Strip
 * cases register a slot with registerStrip, seed the shared FakeShares store, and wait for the
 * transfer's finished signal before they check anything. cleanup destroys the application before
 * deleting the documents tree, so each case starts from a fresh application and freshly written
 * files.
 */
#include "core/database/database.h"
#include "core/lists/competitoreditor.h"
#include "gui/app/application.h"
#include "gui/app/framewindow.h"
#include "gui/app/mainwindow.h"
#include "gui/app/messagebox.h"
#include "gui/database/databasepanel.h"
#include "gui/database/searchbox.h"
#include "gui/lists/competitorpanel.h"
#include "gui/lists/listpicker.h"
#include "gui/strips/stripgridview.h"
#include "platform/epollstripsockets.h"
#include "platform/openalsounddevice.h"

#include "core/lists/striptransfer.h"
#include "core/strips/stripmonitor.h"
#include "gui/lists/striptransferview.h"
#include "support/fakeshareaccess.h"
#include "support/filebytes.h"
#include "support/namedpipe.h"
#include "support/striplistwriter.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QSignalSpy>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using testfiles::writeBytes;

namespace {

// A header row and three fencers. Jones alone has a middle name, so her loaded row shows the name
// box rebuilt as Last, First Middle. Club B and France are each shared by two fencers.
const QByteArray kFencers = "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\r\n"
                            "Smith,John,,Club A,CA,France\r\n"
                            "Jones,Mary,Ann,Club B,CB,Wales\r\n"
                            "Brown,Anna,,Club B,CB,France\r\n";
// Two clubs. The save/load case expects the database to still hold exactly two after Add has used
// both.
const QByteArray kClubs = "Club Name,Club Abrev\r\nClub A,CA\r\nClub B,CB\r\n";
// Code, name and flag file for each country. init writes only fra.bmp, so France has a flag file
// and Wales does not.
const QByteArray kCountries = "FRA,France,fra.bmp\r\nWAL,Wales,wal.bmp\r\n";

// A snapshot of one editor row, taken by look(). In the save/load case the bold flags match the
// files init wrote: Smith (picture, CA logo, French flag) is bold in all three boxes, Jones in
// none, and Brown only in country.
struct RowLook
{
    QString name;
    QString club;
    QString country;
    // Read from the name box alone. Empty rows are disabled.
    bool enabled;
    bool nameBold;
    bool clubBold;
    bool countryBold;
};

// Counts how often a widget was shown.
class ShowCounter final : public QObject
{
public:
    // Raised on each Show event, so a frame that is shown and hidden again within one call still
    // counts.
    int shows = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        // Returning false lets the event through, so counting never changes how the watched widget
        // behaves.
        return false;
    }
};

} // namespace

// The competitor editor on the real main window, started as the program starts.
class TestCompetitorPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startupShowsAnEmptyEditor();
    void addToListTellsOfChangedNamesOnce();
    void addSaveClearAndLoadBringsTheRowsBack_data();
    void addSaveClearAndLoadBringsTheRowsBack();
    void loadThatReadsNothingKeepsTheRows_data();
    void loadThatReadsNothingKeepsTheRows();
    void longTextsShowTheirStart_data();
    void longTextsShowTheirStart();
    void rowNumberBoxTakesOnlyRowNumbers_data();
    void rowNumberBoxTakesOnlyRowNumbers();
    void pagesFollowTheirTabsWithTheSharedCurrentTab();
    void listButtonsAreBoldWhileFocused();
    void pickerDragCarriesTheListFileName();
    void listDroppedOnAStripGoesToItsShare();
    void rightPressBringsBackTheStripsList();
    void stripLoginThatCannotBeKeptIsToldOnce();

private:
    // The folder that init writes the CSV, picture and list files into. Every path in the cases
    // lies under it.
    QString dataFolder() const { return m_documents + u"/CorvData/"; }
    MainWindow *main() const { return m_app->mainWindow(); }
    CompetitorPanel *panel() const { return main()->competitorPanel(); }
    DatabasePanel *database() const { return main()->databasePanel(); }
    RowLook look(int r) const;
    void addFencer(const QString &name, const QString &club, const QString &country);

    // The host defaults to STRIP3, the host whose share paths the single-strip cases seed.
    void registerStrip(int slot, const QString &host = u"STRIP3"_s);

    QString m_documents;
    // Shared with every FakeShareAccess the application creates, so cases can seed files and
    // logins that the app then reads, and can check the files it copied.
    std::shared_ptr<FakeShares> m_shares;
    std::unique_ptr<Application> m_app;
};

void TestCompetitorPanel::init()
{
    m_documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Checked to lie under HOME before anything is written there, because cleanup removes the
    // whole folder.
    QVERIFY(m_documents.startsWith(qEnvironmentVariable("HOME")));
    QVERIFY(testfiles::makeDataTree(m_documents));
    QVERIFY(writeBytes(dataFolder() + u"fencers.csv"_s, kFencers));
    QVERIFY(writeBytes(dataFolder() + u"clubs.csv"_s, kClubs));
    QVERIFY(writeBytes(dataFolder() + u"countries.csv"_s, kCountries));
    // Smith has a picture and Club A a logo; only France has a flag.
    QVERIFY(writeBytes(dataFolder() + u"graphics/pix/Fencer_Images/SmithJohn.jpg"_s, "x"));
    QVERIFY(writeBytes(dataFolder() + u"graphics/pix/Club_Logos/CA.bmp"_s, "x"));
    QVERIFY(writeBytes(dataFolder() + u"graphics/flags/fra.bmp"_s, "x"));

    // Real epoll sockets and OpenAL sound. The shares are faked, so strip copies land in m_shares.
    PlatformServices services;
    services.stripSockets = [] {
        return std::make_unique<EpollStripSockets>();
    };
    services.openSoundDevice = [](QString *error) -> std::unique_ptr<SoundDevice> {
        return OpenAlSoundDevice::open(error);
    };
    m_shares = std::make_shared<FakeShares>();
    services.shareAccess = [shares = m_shares] { return std::make_unique<FakeShareAccess>(shares); };
    // The callback taking an int does nothing here.
    m_app = std::make_unique<Application>(std::move(services), [](int) {});
    MessageBoxWindow *box = m_app->messageBox();
    // Any wait the message box starts is cancelled at once, so no case blocks on it.
    connect(box, &MessageBoxWindow::waitStarted, box, &MessageBoxWindow::cancelButtonClick);
    QVERIFY(m_app->main());
    // Waiting for exposure means the widget sizes and clicks in the cases are those of a shown
    // window.
    QVERIFY(QTest::qWaitForWindowExposed(m_app->frameWindow()));
}

void TestCompetitorPanel::cleanup()
{
    // The application is destroyed before its data tree is deleted. init builds both anew for the
    // next case.
    m_app.reset();
    QDir(m_documents).removeRecursively();
}

RowLook TestCompetitorPanel::look(int r) const
{
    CompetitorPanel *p = panel();
    // Enabled is read from the name box alone. Each box reports its own bold font.
    return {p->txtName(r)->text(),         p->txtClub(r)->text(),           p->txtCountry(r)->text(),
            p->txtName(r)->isEnabled(),    p->txtName(r)->font().bold(),    p->txtClub(r)->font().bold(),
            p->txtCountry(r)->font().bold()};
}

void TestCompetitorPanel::addFencer(const QString &name, const QString &club, const QString &country)
{
    // Add takes the new row from these three texts and fills the row the number box names.
    // Afterwards the box moves on one row and the search boxes show their placeholders again, as
    // the save/load case checks.
    database()->txtSearchName()->setText(name);
    database()->txtSearchClub()->setText(club);
    database()->txtSearchCountry()->setText(country);
    QTest::mouseClick(panel()->cmdAdd(), Qt::LeftButton);
}

void TestCompetitorPanel::startupShowsAnEmptyEditor()
{
    // Each search box starts on its placeholder, the same text an empty row shows.
    QCOMPARE(database()->txtSearchName()->text(), u"- Name"_s);
    QCOMPARE(database()->txtSearchClub()->text(), u"- Club"_s);
    QCOMPARE(database()->txtSearchCountry()->text(), u"- Country"_s);
    // Type 1 reads Unspecified on the change-type button. One click turns it to Pool, as the
    // failed-load case uses.
    QCOMPARE(main()->competitorEditor()->tournamentType(), 1);
    QCOMPARE(panel()->cmdChangeType()->text(), u"Unspecified"_s);
    QCOMPARE(panel()->cboFencerNum()->currentText(), u"1"_s);
    // Sixteen rows in two pages of eight. visiblePage counts from 1, while fraCompetitors counts
    // from 0.
    QCOMPARE(panel()->cboFencerNum()->count(), 16);
    QCOMPARE(panel()->visiblePage(), 1);
    QVERIFY(panel()->fraCompetitors(0)->isVisible());
    QVERIFY(!panel()->fraCompetitors(1)->isVisible());
    QVERIFY(!panel()->fraWait()->isVisible());
    // The first row, the last row of page one, and the last row of page two.
    for (int r : {0, 7, 15}) {
        const RowLook row = look(r);
        QCOMPARE(row.name, u"- Name"_s);
        QCOMPARE(row.club, u"- Club"_s);
        QCOMPARE(row.country, u"- Country"_s);
        QVERIFY(!row.enabled);
        QVERIFY(!panel()->cmdRemove(r)->isEnabled());
        // Row numbers are shown counting from 1.
        QCOMPARE(panel()->lblNums(r)->text(), QString::number(r + 1));
    }
    // The two views of the pictures are the one finder of the run.
    QCOMPARE(main()->competitorEditor()->pictureFinder(), &main()->pictureFinder());
}

// A name the database files cannot hold as typed is added changed, and the
// user is told once, for that Add alone.
void TestCompetitorPanel::addToListTellsOfChangedNamesOnce()
{
    QStringList messages;
    // Messages are collected as "title: text" instead of being shown.
    panel()->setShowMessage(
        [&](const QString &title, const QString &text) { messages << title + u": "_s + text; });
    // The club's comma is what gets changed, as the message's last line shows.
    addFencer(u"Rossi, Anna"_s, u"Frascati, Scherma"_s, u"- Country"_s);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith(u"Names changed: "_s), qPrintable(messages[0]));
    QVERIFY2(messages[0].endsWith(u"\n\"Frascati, Scherma\" as \"Frascati Scherma\""_s),
             qPrintable(messages[0]));
    // The row shows what was typed; the record holds what is stored.
    QCOMPARE(look(0).club, u"Frascati, Scherma"_s);
    QCOMPARE(main()->competitorEditor()->competitors()[0].clubName, u"Frascati Scherma"_s);

    // The club is already in its stored form, so no second message comes and the count stays at 1.
    addFencer(u"Bianchi, Carla"_s, u"Frascati Scherma"_s, u"- Country"_s);
    QCOMPARE(messages.size(), 1);
}

void TestCompetitorPanel::addSaveClearAndLoadBringsTheRowsBack_data()
{
    QTest::addColumn<bool>("fromPicker");
    QTest::addColumn<QString>("typed");  // the name given in the save dialog
    QTest::addColumn<QString>("listed"); // the list saved and shown in the picker
    QTest::newRow("Load List with the dialog") << false << u"day one.kpx"_s << u"day one.kpx"_s;
    QTest::newRow("double-click in the picker") << true << u"day one.kpx"_s << u"day one.kpx"_s;
    // The name is typed with a capital extension, and the file is expected to be saved and listed
    // with a lowercase one.
    QTest::newRow("capital extension, double-click") << true << u"DAY ONE.KPX"_s << u"DAY ONE.kpx"_s;
}

void TestCompetitorPanel::addSaveClearAndLoadBringsTheRowsBack()
{
    QFETCH(bool, fromPicker);
    QFETCH(QString, typed);
    QFETCH(QString, listed);
    addFencer(u"Smith, John"_s, u"Club A"_s, u"France"_s);
    addFencer(u"Jones, Mary Ann"_s, u"Club B"_s, u"Wales"_s);
    addFencer(u"Brown, Anna"_s, u"Club B"_s, u"France"_s);

    // Taken before the save, so the loaded rows can be compared with them.
    const std::array<RowLook, 3> added{look(0), look(1), look(2)};
    QCOMPARE(added[0].name, u"Smith, John"_s);
    // Smith has all three files written in init, so all three boxes are bold. Jones has none of
    // them. Brown has only the French flag.
    QVERIFY(added[0].enabled && added[0].nameBold && added[0].clubBold && added[0].countryBold);
    QVERIFY(!added[1].nameBold && !added[1].clubBold && !added[1].countryBold);
    QVERIFY(!added[2].nameBold && !added[2].clubBold && added[2].countryBold);
    QVERIFY(panel()->cmdRemove(2)->isEnabled());
    // Three Adds moved the number box from row 1 to row 4.
    QCOMPARE(panel()->cboFencerNum()->currentText(), u"4"_s);
    QCOMPARE(database()->txtSearchName()->text(), u"- Name"_s);
    // A copy of the records, kept for comparison after Remove All and the load.
    const CompetitorTable records = main()->competitorEditor()->competitors();

    // A click on a row's number brings it into the search boxes.
    QTest::mouseClick(panel()->lblNums(1), Qt::LeftButton);
    QCOMPARE(database()->txtSearchName()->text(), u"Jones, Mary Ann"_s);
    QCOMPARE(database()->txtSearchCountry()->text(), u"Wales"_s);
    // The number box also jumps to the clicked row.
    QCOMPARE(panel()->cboFencerNum()->currentText(), u"2"_s);

    QStringList dialogFolders;
    const QString listFile = dataFolder() + u"Lists/"_s + listed;
    // Stands in for the save dialog. It records the folder the dialog was opened on and answers
    // with the typed name.
    panel()->setChooseSaveFile([&](const QString &folder) -> QString {
        dialogFolders << folder;
        return dataFolder() + u"Lists/"_s + typed;
    });
    QStringList messages;
    panel()->setShowMessage([&](const QString &title, const QString &text) { messages << title + u": "_s + text; });
    QTest::mouseClick(panel()->cmdSaveList(), Qt::LeftButton);
    // No message means the save succeeded.
    QCOMPARE(messages, QStringList());
    QCOMPARE(dialogFolders, QStringList{dataFolder() + u"Lists/"_s});
    QVERIFY(QFile::exists(listFile));
    QCOMPARE(panel()->kpxFileList()->count(), 1);
    // The picker lists the saved file under its listed name, which differs from the typed one only
    // for the capital extension.
    QCOMPARE(panel()->kpxFileList()->item(0)->text(), listed);

    // Remove All turns every row back to placeholders, not bold and disabled.
    QTest::mouseClick(panel()->cmdRemoveAll(), Qt::LeftButton);
    QCOMPARE(look(0).name, u"- Name"_s);
    QVERIFY(!look(0).enabled && !look(0).nameBold);
    QCOMPARE(look(2).country, u"- Country"_s);

    // Shown on page "9-16" when the load starts: the load goes back to "1-8".
    panel()->tabStripFencers()->setCurrentIndex(1);
    QCOMPARE(panel()->visiblePage(), 2);
    // Counts how often the wait frame is shown during the load, since the frame is hidden again by
    // the time the load returns.
    ShowCounter waits;
    panel()->fraWait()->installEventFilter(&waits);
    if (fromPicker) {
        QListWidget *picker = panel()->kpxFileList();
        picker->setCurrentRow(0);
        const QRect item = picker->visualItemRect(picker->item(0));
        // A double-click comes after the press of its first click.
        QTest::mouseClick(picker->viewport(), Qt::LeftButton, {}, item.center());
        QTest::mouseDClick(picker->viewport(), Qt::LeftButton, {}, item.center());
    } else {
        // Load List's dialog answers with the saved file.
        panel()->setChooseLoadFile([&](const QString &) { return listFile; });
        QTest::mouseClick(panel()->cmdLoadList(), Qt::LeftButton);
    }
    QCOMPARE(messages, QStringList());
    // The wait frame was shown exactly once and is hidden again. The load also returned the editor
    // to page 1 and row 1.
    QCOMPARE(waits.shows, 1);
    QVERIFY(!panel()->fraWait()->isVisible());
    QCOMPARE(panel()->visiblePage(), 1);
    QCOMPARE(panel()->cboFencerNum()->currentText(), u"1"_s);
    QCOMPARE(database()->txtSearchName()->text(), u"- Name"_s);

    const CompetitorTable loaded = main()->competitorEditor()->competitors();
    for (int r = 0; r < 3; ++r) {
        const RowLook row = look(r);
        // The name box is rebuilt from the record's three names.
        QCOMPARE(row.name.trimmed(), added[r].name);
        // Club and country text come back exactly as typed, and so do the bold flags.
        QCOMPARE(row.club, added[r].club);
        QCOMPARE(row.country, added[r].country);
        QVERIFY(row.enabled);
        QVERIFY(panel()->cmdRemove(r)->isEnabled());
        QCOMPARE(row.nameBold, added[r].nameBold);
        QCOMPARE(row.clubBold, added[r].clubBold);
        QCOMPARE(row.countryBold, added[r].countryBold);
        // The stored records equal those from before the save, field for field.
        QCOMPARE(loaded[r], records[r]);
    }
    // Row four stays empty: only the three saved competitors come back.
    QCOMPARE(look(3).name, u"- Name"_s);
    QVERIFY(!look(3).enabled);
    // Nothing was new to the database.
    QCOMPARE(m_app->database().fencers().count(), 3);
    QCOMPARE(m_app->database().clubs().count(), 2);
}

void TestCompetitorPanel::loadThatReadsNothingKeepsTheRows_data()
{
    QTest::addColumn<QString>("fileName"); // "" for Cancel in the dialog
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says");

    QTest::newRow("cancelled") << QString() << QByteArray() << QString();
    QTest::newRow("empty file") << u"empty.kpx"_s << QByteArray() << u"is empty"_s;
    QTest::newRow("cut off") << u"cut.kpx"_s << QByteArray("\"Smith\"\r\n\"John\"\r\n")
                             << u"ends before its last competitor"_s;
    // One byte over 1 MB: 1048577 spaces.
    QTest::newRow("over 1 MB") << u"huge.kpx"_s << QByteArray(1024 * 1024 + 1, ' ') << u"larger than 1 MB"_s;
    // A pool element opened but never closed.
    QTest::newRow("refused pool") << u"pool.pfti"_s << QByteArray("<PoolData><Fencer>")
                                  << u"could not be read"_s;
    QTest::newRow("empty pool") << u"empty.pfti"_s << QByteArray() << u"is empty"_s;
    // 10 + 100000 × 8 + 11 = 800021 bytes, under the 1 MB limit. The size check therefore does not
    // refuse it, and the reason given must be the missing fencer.
    QTest::newRow("pool without a fencer")
        << u"nofencer.pfti"_s << "<PoolData>" + QByteArray("<a>x</a>").repeated(100000) + "</PoolData>"
        << u"holds no fencer"_s;
    // A name starting "fifo." is made a named pipe, with nothing writing to it.
    QTest::newRow("named pipe as a list")
        << u"fifo.kpx"_s << QByteArray() << u"is a named pipe, not a file"_s;
    // The same named pipe, under a pool file's extension.
    QTest::newRow("named pipe as a pool file")
        << u"fifo.pfti"_s << QByteArray() << u"is a named pipe, not a file"_s;
}

void TestCompetitorPanel::loadThatReadsNothingKeepsTheRows()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);

    // Two rows are filled and the type is set to Pool, so the failed load can be seen to keep
    // both.
    addFencer(u"Smith, John"_s, u"Club A"_s, u"France"_s);
    addFencer(u"Jones, Mary Ann"_s, u"Club B"_s, u"Wales"_s);
    QTest::mouseClick(panel()->cmdChangeType(), Qt::LeftButton);
    QCOMPARE(panel()->cmdChangeType()->text(), u"Pool"_s);
    // Includes the empty third row.
    const std::array<RowLook, 3> before{look(0), look(1), look(2)};
    const CompetitorTable records = main()->competitorEditor()->competitors();

    QString path;
    // Held for the whole case, so the pipe still exists when the load opens its path.
    std::optional<NamedPipe> pipe;
    if (fileName.startsWith(u"fifo."_s)) {
        path = dataFolder() + u"Lists/"_s + fileName;
        QVERIFY(pipe.emplace(path).isMade());
    } else if (!fileName.isEmpty()) {
        path = dataFolder() + u"Lists/"_s + fileName;
        QVERIFY(writeBytes(path, bytes));
    }
    panel()->setChooseLoadFile([&](const QString &) { return path; });
    QStringList messages;
    panel()->setShowMessage(
        [&](const QString &title, const QString &text) { messages << title + u": "_s + text; });
    QTest::mouseClick(panel()->cmdLoadList(), Qt::LeftButton);

    // A cancel is silent. Each failure gives exactly one message, naming the file and its reason.
    if (fileName.isEmpty()) {
        QCOMPARE(messages, QStringList());
    } else {
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(u"List not loaded: "_s), qPrintable(messages[0]));
        QVERIFY2(messages[0].contains(fileName), qPrintable(messages[0]));
        QVERIFY2(messages[0].contains(says), qPrintable(messages[0]));
    }
    // Rows, records, type and the hidden wait frame are all as they were before the load.
    for (int r = 0; r < 3; ++r) {
        const RowLook row = look(r);
        QCOMPARE(row.name, before[r].name);
        QCOMPARE(row.club, before[r].club);
        QCOMPARE(row.country, before[r].country);
        QCOMPARE(row.enabled, before[r].enabled);
        QCOMPARE(row.nameBold, before[r].nameBold);
    }
    QCOMPARE(main()->competitorEditor()->competitors(), records);
    QCOMPARE(panel()->cmdChangeType()->text(), u"Pool"_s);
    QVERIFY(!panel()->fraWait()->isVisible());
}

void TestCompetitorPanel::longTextsShowTheirStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("club");
    QTest::addColumn<QString>("country");
    QTest::addColumn<int>("column"); // of the box too narrow for its text: name, club, country
    QTest::newRow("long name") << u"Wolkenstein-Trostburg, Maximilian Alexander"_s << u"Club A"_s
                               << u"France"_s << 0;
    QTest::newRow("long club") << u"Smith, John"_s << u"Riverside Fencing Academy of Greater Manchester"_s
                               << u"France"_s << 1;
    QTest::newRow("long country") << u"Smith, John"_s << u"Club A"_s << u"United States of America"_s << 2;
}

void TestCompetitorPanel::longTextsShowTheirStart()
{
    QFETCH(QString, name);
    QFETCH(QString, club);
    QFETCH(QString, country);
    QFETCH(int, column);
    addFencer(name, club, country);
    // Picks the name, club or country box by the data row's column.
    QLineEdit *box = std::array{panel()->txtName(0), panel()->txtClub(0), panel()->txtCountry(0)}[column];
    // A precondition: the text really is wider than its box, otherwise the cursor check below
    // proves nothing.
    QVERIFY(box->fontMetrics().horizontalAdvance(box->text()) > box->width());
    // Drawn as the user sees it: the box keeps its cursor in view, and the
    // cursor is at the box's left, where the text starts, not at its right
    // after the text's end.
    box->grab();
    const QRect cursor = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // The cursor must sit within the first quarter of the box. A failure prints the text, the
    // cursor position and its x.
    QVERIFY2(cursor.left() < box->width() / 4,
             qPrintable(
                 u"%1: cursor %2 at x %3"_s.arg(box->text()).arg(box->cursorPosition()).arg(cursor.left())));
}

void TestCompetitorPanel::rowNumberBoxTakesOnlyRowNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // selectedRow counts from 0, page from 1.
    QTest::addColumn<int>("selectedRow");
    QTest::addColumn<int>("page");

    QTest::newRow("9 shows 9-16") << u"9"_s << u"9"_s << 8 << 2;
    QTest::newRow("8 shows 1-8") << u"8"_s << u"8"_s << 7 << 1;
    QTest::newRow("16") << u"16"_s << u"16"_s << 15 << 2;
    // Digits are taken one at a time. The 1 is kept, then the 7 is refused because there is no row
    // 17 among sixteen, leaving 1 and row index 0.
    QTest::newRow("17 stops at 1") << u"17"_s << u"1"_s << 0 << 1;
    // Likewise the 2 is kept and the 0 refused, so row index 1 on page 1.
    QTest::newRow("20 stops at 2") << u"20"_s << u"2"_s << 1 << 1;
    QTest::newRow("10 is row 10") << u"10"_s << u"10"_s << 9 << 2;
    // The x is dropped, leaving row 5, index 4.
    QTest::newRow("letters are refused") << u"5x"_s << u"5"_s << 4 << 1;
}

void TestCompetitorPanel::rowNumberBoxTakesOnlyRowNumbers()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, selectedRow);
    QFETCH(int, page);

    QComboBox *box = panel()->cboFencerNum();
    box->setFocus();
    // The box is cleared first, then the text is typed key by key, so each keystroke is checked on
    // its own.
    box->lineEdit()->selectAll();
    QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
    QTest::keyClicks(box->lineEdit(), typed);
    QCOMPARE(box->currentText(), shown);
    QCOMPARE(main()->competitorEditor()->selectedRow(), selectedRow);
    QCOMPARE(panel()->visiblePage(), page);

    // Add to List fills the row the box names.
    addFencer(u"Smith, John"_s, u"Club A"_s, u"France"_s);
    // Only the selected row becomes enabled. Every other row stays empty.
    for (int r = 0; r < kEditorRows; ++r)
        QCOMPARE(look(r).enabled, r == selectedRow);
}

void TestCompetitorPanel::pagesFollowTheirTabsWithTheSharedCurrentTab()
{
    StripGridView *strips = main()->stripGrid();
    QTabBar *fencerTabs = panel()->tabStripFencers();

    // Choosing row 9 shows the page 9-16 and makes it the current tab.
    panel()->cboFencerNum()->setCurrentIndex(8);
    QCOMPARE(fencerTabs->currentIndex(), 1);
    QCOMPARE(panel()->visiblePage(), 2);
    QCOMPARE(strips->currentTab(), 2);

    // An activation takes the strip tab's number: 1 here, while 9-16 shows.
    panel()->formActivate();
    QCOMPARE(strips->currentTab(), 1);
    // A click on the 1-8 tab shows page 1. The shared current tab is already 1 from the
    // activation.
    QTest::mouseClick(fencerTabs, Qt::LeftButton, {}, fencerTabs->tabRect(0).center());
    QCOMPARE(fencerTabs->currentIndex(), 0);
    QCOMPARE(panel()->visiblePage(), 1);
    QCOMPARE(strips->currentTab(), 1);

    // The wheel turns the pages too.
    const QPoint at = fencerTabs->tabRect(0).center();
    // One notch down, angle delta -120, moves to the next tab.
    QWheelEvent down(at, fencerTabs->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(fencerTabs, &down);
    QCOMPARE(fencerTabs->currentIndex(), 1);
    QCOMPARE(panel()->visiblePage(), 2);
    QCOMPARE(strips->currentTab(), 2);

    // With the current tab at 2 from the editor, the strip tab "# 17-32"
    // still shows its page, by the wheel as by a click.
    QTabBar *stripTabs = strips->tabStrip();
    // The strip grid starts on its first tab. One wheel notch there moves it to the second, #
    // 17-32, and its page follows while the shared current tab stays 2.
    QCOMPARE(stripTabs->currentIndex(), 0);
    const QPoint stripAt = stripTabs->tabRect(0).center();
    QWheelEvent stripDown(stripAt, stripTabs->mapToGlobal(stripAt), {}, {0, -120}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(stripTabs, &stripDown);
    QCOMPARE(stripTabs->currentIndex(), 1);
    QCOMPARE(strips->visiblePage(), 1);
    QCOMPARE(strips->currentTab(), 2);
    // The editor's page stays as its own tab says.
    QCOMPARE(panel()->visiblePage(), 2);
}

void TestCompetitorPanel::listButtonsAreBoldWhileFocused()
{
    CompetitorPanel *p = panel();
    const std::array<QPushButton *, 5> buttons{p->cmdAdd(), p->cmdChangeType(), p->cmdLoadList(),
                                               p->cmdRemoveAll(), p->cmdSaveList()};
    // Focus goes only to widgets of an active window, so the case waits for activation before
    // setting any focus.
    main()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main()));
    for (QPushButton *button : buttons) {
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        // Exactly the focused button is bold.
        for (QPushButton *other : buttons)
            QCOMPARE(other->font().bold(), other == button);
    }
    // Moving focus out of the buttons to a database panel box turns off bold on the last focused
    // one, Save List.
    p->txtName(0)->parentWidget()->setFocus();
    database()->txtDefaultCountry()->setFocus();
    QTRY_VERIFY(!p->cmdSaveList()->font().bold());
}

void TestCompetitorPanel::pickerDragCarriesTheListFileName()
{
    // b is written before a, yet the picker lists a first.
    QVERIFY(writeBytes(dataFolder() + u"Lists/b.kpx"_s, ""));
    QVERIFY(writeBytes(dataFolder() + u"Lists/a.kpx"_s, ""));
    QVERIFY(writeBytes(dataFolder() + u"Lists/notes.txt"_s, ""));
    // Load List reads ".kpx" exactly, so the picker offers nothing else.
    QVERIFY(writeBytes(dataFolder() + u"Lists/C.KPX"_s, ""));
    panel()->formActivate();
    ListPicker *picker = panel()->kpxFileList();
    // Only a.kpx and b.kpx are offered. notes.txt and C.KPX are not.
    QCOMPARE(picker->count(), 2);
    QCOMPARE(picker->item(0)->text(), u"a.kpx"_s);

    const QModelIndex index = picker->model()->index(1, 0);
    // The model's mime data for index 1, b.kpx, as a drag would carry it.
    std::unique_ptr<QMimeData> data(picker->model()->mimeData({index}));
    QVERIFY(data);
    // One private format, holding just the file name and no folder.
    QCOMPARE(data->formats(), QStringList{u"application/x-stripmonitor-list-file"_s});
    QCOMPARE(data->data(u"application/x-stripmonitor-list-file"_s), "b.kpx");

    // A double-click with nothing selected loads nothing.
    panel()->setChooseLoadFile([](const QString &) -> QString {
        QTest::qFail("no dialog expected", __FILE__, __LINE__);
        return {};
    });
    // The chooser fails the case if any dialog opens. The handler is called directly once the
    // selection is cleared.
    picker->clearSelection();
    panel()->kpxFileListDblClick();
}

void TestCompetitorPanel::registerStrip(int slot, const QString &host)
{
    StripMonitor *monitor = m_app->stripMonitor();
    // Gives the slot its address, folder and host with two leading backslashes. The share paths
    // the cases seed, \\host\PelkoData\, match these.
    monitor->tables().info[std::size_t(slot)] = {u"127.0.0.1"_s, u"\\PelkoData\\"_s, u"\\\\"_s + host};
    StripCellView view = monitor->cell(slot);
    // The cell is enabled and written back through setCellView.
    view.enabled = true;
    monitor->setCellView(slot, view);
}

void TestCompetitorPanel::listDroppedOnAStripGoesToItsShare()
{
    // The name has a trailing space. The copied picture is still SmithJohn.jpg, and the row keeps
    // the space.
    addFencer(u"Smith, John "_s, u"Club A"_s, u"France"_s);
    // Saves the row as final.kpx and empties the editor. Activation then refills the picker, whose
    // only file is final.kpx.
    panel()->setChooseSaveFile([this](const QString &) -> QString { return dataFolder() + u"Lists/final.kpx"_s; });
    panel()->cmdSaveListClick();
    panel()->cmdRemoveAllClick();
    panel()->formActivate();
    ListPicker *picker = panel()->kpxFileList();
    picker->setCurrentRow(0);
    // The strip's share and its picture folder must exist in the fake store before the copy.
    m_shares->addFolder(u"\\\\STRIP3\\PelkoData\\"_s);
    m_shares->addFolder(u"\\\\STRIP3\\PelkoData\\Graphics\\Pix\\"_s);
    registerStrip(3);

    StripTransferView *transfers = main()->stripTransfers();
    QVERIFY(transfers);
    QStringList asked;
    // The confirm hook answers yes and records the title and text it was given.
    transfers->setConfirm([&asked](const QString &title, const QString &text) {
        asked << title + u'|' + text;
        return true;
    });
    QStringList shown;
    transfers->setShowMessage([&shown](const QString &, const QString &text) { shown << text; });

    // A drag that did not come from the picker is turned away.
    QWidget *label = main()->stripGrid()->stripLabel(3);
    // Plain text carrying the same file name is not accepted. Only the picker's own format is.
    QMimeData foreign;
    foreign.setText(u"final.kpx"_s);
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &refused);
    QVERIFY(!refused.isAccepted());

    std::unique_ptr<QMimeData> data(picker->model()->mimeData({picker->model()->index(0, 0)}));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &enter);
    QVERIFY(enter.isAccepted());
    // The spy is made before the drop, so a finish during the event is not missed.
    QSignalSpy finished(&transfers->transfer(), &StripListTransfer::finished);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &drop);
    QVERIFY(finished.wait(5000));

    // Asked exactly once, naming the file, the strip number and its folder.
    QCOMPARE(asked, QStringList{u"Copy to strip?|Copy final.kpx to Strip 3 (\\PelkoData\\) ?"_s});
    QCOMPARE(shown, QStringList{});
    // The list goes to the share's folder, and the competitor's picture and club logo go to its
    // Graphics\Pix folder.
    QVERIFY(m_shares->file(u"\\\\STRIP3\\PelkoData\\final.kpx"_s));
    QVERIFY(m_shares->file(u"\\\\STRIP3\\PelkoData\\Graphics\\Pix\\SmithJohn.jpg"_s));
    QVERIFY(m_shares->file(u"\\\\STRIP3\\PelkoData\\Graphics\\Pix\\CA.bmp"_s));
    // Remove All emptied the rows before the drop, yet after the copy the row shows the name with
    // its trailing space, in bold. The copying frame is hidden once the copy is done.
    QCOMPARE(look(0).name, u"Smith, John "_s);
    QVERIFY(look(0).nameBold);
    QVERIFY(!panel()->fraCopying()->isVisible());
}

void TestCompetitorPanel::rightPressBringsBackTheStripsList()
{
    // One competitor matching Jones of the CSV, with her club, Wales's code and its flag file.
    Competitor jones;
    jones.lastName = u"Jones"_s;
    jones.firstName = u"Mary"_s;
    jones.middleName = u"Ann"_s;
    jones.clubName = u"Club B"_s;
    jones.clubAbrev = u"CB"_s;
    jones.countryCode = u"WAL"_s;
    jones.flagFile = u"wal.bmp"_s;
    // Zero marks the slot as holding a competitor. The default-constructed ones written below
    // serve as the empty slots.
    jones.isEmpty = 0;
    StripListWriter writer;
    writer.header(1);
    writer.table();
    writer.record(jones);
    // The remaining slots up to kCompetitorSlots are written empty.
    for (int slot = 1; slot < kCompetitorSlots; ++slot)
        writer.record(Competitor{});
    const QString path = u"\\\\STRIP3\\PelkoData\\Strip.lst"_s;
    m_shares->putFile(path, writer.bytes);
    registerStrip(3);
    // The monitor reads slot 3's list from this share path.
    m_app->stripMonitor()->tables().listPath[3] = path;

    StripTransferView *transfers = main()->stripTransfers();
    QSignalSpy finished(&transfers->transfer(), &StripListTransfer::finished);
    // A right press and release on the strip's label starts the read of its list.
    QTest::mousePress(main()->stripGrid()->stripLabel(3), Qt::RightButton);
    QTest::mouseRelease(main()->stripGrid()->stripLabel(3), Qt::RightButton);
    QVERIFY(finished.wait(5000));

    // The name box is built as Last, First Middle from the list's record.
    QCOMPARE(look(0).name, u"Jones, Mary Ann"_s);
    QCOMPARE(look(0).club, u"Club B"_s);
    QVERIFY(!panel()->fraWait()->isVisible());
    // The right click did not open the strip's repeater.
    QCOMPARE(m_app->stripMonitor()->suppressStripClick(), 0);
    QVERIFY(!m_app->stripMonitor()->isRepeaterVisible(3));
}

void TestCompetitorPanel::stripLoginThatCannotBeKeptIsToldOnce()
{
    // No keyring in this run: two strip PCs that refuse guests, each asked
    // for once, and the user told once that the logins are not kept.
    StripTransferView *transfers = main()->stripTransfers();
    QStringList asked;
    // Records each host asked about and answers with the login the fake store requires.
    transfers->setAskLogin([&asked](const QString &host) -> std::optional<ShareLogin> {
        asked << host;
        return ShareLogin{u"venue"_s, u"secret"_s};
    });
    QStringList shown;
    transfers->setShowMessage(
        [&shown](const QString &title, const QString &text) { shown << title + u'|' + text; });
    StripListWriter writer;
    writer.header(1);
    writer.table();
    // An all-empty list, used for both strips.
    for (int slot = 0; slot < kCompetitorSlots; ++slot)
        writer.record(Competitor{});
    const QStringList told{u"Share login|No keyring is available: the share login is kept until the program "
                           "closes and will be asked for again at the next start."_s};

    // Two strips, each on its own host, each refusing access without the login.
    for (int slot : {3, 4}) {
        const QString host = u"STRIP%1"_s.arg(slot);
        const QString path = u"\\\\"_s + host + u"\\PelkoData\\Strip.lst"_s;
        m_shares->putFile(path, writer.bytes);
        m_shares->requireLogin(host, {u"venue"_s, u"secret"_s});
        registerStrip(slot, host);
        m_app->stripMonitor()->tables().listPath[std::size_t(slot)] = path;
        // A fresh spy for each strip, made before the read starts.
        QSignalSpy finished(&transfers->transfer(), &StripListTransfer::finished);
        transfers->lblStripMouseDown(slot);
        QVERIFY(finished.wait(20000));
        // The store's answer to the keeping is already posted.
        QVERIFY(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 20000));
        // Delivers anything else already posted, so a second notice would show up before the
        // comparison.
        QCoreApplication::sendPostedEvents();
        // After the second strip there is still only the one notice.
        QCOMPARE(shown, told);
    }
    // Each host was asked for its login once.
    QCOMPARE(asked.size(), 2);
}

QTEST_MAIN(TestCompetitorPanel)
#include "tst_competitorpanel.moc"
