/*
 * Exercises DatabasePanel on a plain 700 by 700 window over a temporary documents folder.
 * initTestCase creates the picture, logo and flag folders once; init writes fresh fencer, club and
 * country files, builds the database, picture finder and panel, and reads the files with the club
 * question skipped. Messages the panel would show are collected in m_shown, and some tests replace
 * the delete confirmation with a callback. Tests type into the three search boxes, click rows,
 * headers and buttons, then check box texts, selected rows, preview colours and files on disk;
 * cleanup removes every csv so each test starts from the same files.
 */
#include "core/app/datafolders.h"
#include "core/database/database.h"
#include "core/database/databasereader.h"
#include "gui/database/databaselistview.h"
#include "gui/database/databasepanel.h"
#include "gui/database/previewbox.h"
#include "gui/database/searchbox.h"

#include "support/drawnpicture.h"
#include "support/filebytes.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The reader's progress with the club question answered at once.
class SkipProgress final : public DatabaseReadProgress
{
public:
    // Skip is returned at once with no window, so reading never waits on a person and the club
    // list keeps what clubs.csv holds.
    ClubExtractionAnswer askClubExtraction() override { return ClubExtractionAnswer::Skip; }
};

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A 30 by 40 picture of one colour; the tests tell which file a preview holds by that colour.
bool writePicture(const QString &path, Qt::GlobalColor colour)
{
    QImage picture(30, 40, QImage::Format_RGB32);
    picture.fill(colour);
    return picture.save(path);
}

QColor previewColour(const PreviewBox *box)
{
    // The pixel at (5, 5) lies inside any picture written here; with no picture an invalid QColor
    // comes back, which matches the QColor() in the data rows.
    return box->hasPicture() ? box->image().pixelColor(5, 5) : QColor();
}

// Picks a search box for box(); the data rows store it as an int.
enum Box
{
    NameBox,
    ClubBox,
    CountryBox
};

} // namespace

// The database controls on a window of their own, over a small data folder
// with pictures, a logo and a flag.
class TestDatabasePanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void readsTheFilesIntoTheLists();
    void typingSearchesAndPreviews_data();
    void typingSearchesAndPreviews();
    void countryBox_data();
    void countryBox();
    void countryBoxTypedKeyByKey_data();
    void countryBoxTypedKeyByKey();
    void focusEmptiesAndCompletes_data();
    void focusEmptiesAndCompletes();
    void enterTakesTheSelectedEntry();
    void fencerClickCopiesIntoTheBoxes_data();
    void fencerClickCopiesIntoTheBoxes();
    void fencerClickTakesTheClickedOfTwoOfOneName();
    void clubClickSelectsFirstEqualClub();
    void headerClicksSort();
    void saveButtonFollowsTheUnsavedFlag();
    void failedSaveIsShown();
    void saveKeepsAFileItCouldNotRead();
    void readingTellsOfReplacedCharacters();
    void defaultCountryButtons();
    void resetEditorEmptiesBoxesAndPreviews();
    void deleteAsksFirst_data();
    void deleteAsksFirst();

private:
    SearchBox *box(int which) const;
    void clickRow(DatabaseListView *list, int row);
    void clickHeader(DatabaseListView *list, int column);

    // One message the panel asked to show, as passed to the callback set in init.
    struct Shown
    {
        QMessageBox::Icon icon;
        QString title;
        QString text;
    };

    // Made with the test object, so the folder and the pictures in it last for the whole run.
    QTemporaryDir m_dir;
    DataFolders m_folders;
    QList<Shown> m_shown;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<PictureFinder> m_pictures;
    std::unique_ptr<QWidget> m_window;
    // Created with m_window as parent, so it is deleted with the window in cleanup and must not be
    // deleted by hand.
    DatabasePanel *m_panel = nullptr;
    // A second focusable widget: moving focus here is how tests make a search box lose focus.
    QPushButton *m_elsewhere = nullptr;
};

void TestDatabasePanel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_folders = DataFolders::fromDocuments(m_dir.path());
    for (const QString &path :
         {m_folders.fencerImagesFolder(), m_folders.clubLogosFolder(), m_folders.flagFolder})
        QVERIFY(QDir().mkpath(path));
    QVERIFY(writePicture(m_folders.fencerImagesFolder() + u"SmithJohn.bmp"_s, Qt::red));
    // Found by name like a picture, but its bytes cannot be decoded.
    QVERIFY(writeBytes(m_folders.fencerImagesFolder() + u"JonesMary.jpg"_s, "not a picture"));
    // 8000 x 6000 pixels, more than Qt decodes.
    QVERIFY(writeBytes(m_folders.fencerImagesFolder() + u"SmithAnna.bmp"_s,
                       testpictures::bitmapHeadersOnly(8000, 6000)));
    QVERIFY(writePicture(m_folders.clubLogosFolder() + u"NYAC.bmp"_s, Qt::blue));
    // Only France has a flag file; Italy, Wales and Germany show an empty flag preview.
    QVERIFY(writePicture(m_folders.flagFolder + u"fra.bmp"_s, Qt::green));
}

void TestDatabasePanel::init()
{
    const QString data = m_folders.dataFolder;
    // List order matters below: Jones is row 0, Smith John row 1, Smith Anna row 2 and Bergstrand
    // row 3. Anna's club is in no club file and Bergstrand's country in no country file.
    QVERIFY(writeBytes(data + u"fencers.csv"_s,
                       "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\r\n"
                       "Jones,Mary,,Club B,CB,Wales\r\n"
                       "Smith,John,,NY Athletic,NYAC,France\r\n"
                       "Smith,Anna,,Nowhere Club,NWC,Italy\r\n"
                       "Bergstrand,Olof,Erik,Club B,CB,Atlantis\r\n"));
    // Club B and CLUB B differ only in case, for the first-equal club checks.
    QVERIFY(writeBytes(data + u"clubs.csv"_s,
                       "Club Name,Club Abrev\r\nNY Athletic,NYAC\r\nClub B,CB\r\nCLUB B,CB2\r\n"));
    // Country rows are code, name and flag file, with no header line.
    QVERIFY(writeBytes(
        data + u"countries.csv"_s,
        "FRA,France,fra.bmp\r\nITA,Italy,ita.bmp\r\nWAL,Wales,wal.bmp\r\nGER,Germany,ger.bmp\r\n"));

    m_database = std::make_unique<Database>();
    m_window = std::make_unique<QWidget>();
    m_window->resize(700, 700);
    m_pictures = std::make_unique<PictureFinder>(m_folders);
    m_panel = new DatabasePanel(*m_database, m_folders, *m_pictures, m_window.get(), ScreenMetrics{});
    m_shown.clear();
    // Set before reading, so notices raised while the files are read land in m_shown rather than
    // on screen.
    m_panel->setShowMessage([this](QMessageBox::Icon icon, const QString &title, const QString &text) {
        m_shown.append({icon, title, text});
    });
    m_elsewhere = new QPushButton(u"elsewhere"_s, m_window.get());
    m_panel->setUpColumns();
    SkipProgress progress;
    m_panel->readDatabaseFiles(progress);
    m_window->show();
    // Focus changes only take effect in an active window, which the focus and key tests need.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestDatabasePanel::cleanup()
{
    // The window goes first, taking the panel and its lists with it, before the database they
    // show.
    m_window.reset();
    m_database.reset();
    QDir data(m_folders.dataFolder);
    // Removing every csv, backups included, leaves init to write the data files anew; QDir::Files
    // leaves any folder of that name alone.
    for (const QString &file : data.entryList({u"*.csv"_s}, QDir::Files))
        QVERIFY(data.remove(file));
}

SearchBox *TestDatabasePanel::box(int which) const
{
    // Any value other than NameBox or ClubBox gives the country box.
    return which == NameBox   ? m_panel->txtSearchName()
           : which == ClubBox ? m_panel->txtSearchClub()
                              : m_panel->txtSearchCountry();
}

void TestDatabasePanel::clickRow(DatabaseListView *list, int row)
{
    // The click lands in the middle of column 0 of that row; an invalid rectangle means the row
    // has no visible place to click.
    const QRect place = list->visualRect(list->model()->index(row, 0));
    QVERIFY(place.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
}

void TestDatabasePanel::clickHeader(DatabaseListView *list, int column)
{
    QHeaderView *header = list->header();
    // Section positions are in viewport coordinates, so the point already accounts for any
    // horizontal scroll.
    const QPoint place(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                       header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, place);
}

void TestDatabasePanel::readsTheFilesIntoTheLists()
{
    // The counts are the files as written, since the skipped question adds no clubs from the
    // fencers.
    QCOMPARE(m_database->fencers().count(), 4);
    QCOMPARE(m_database->clubs().count(), 3);
    QCOMPARE(m_database->countries().count(), 4);
    QCOMPARE(m_panel->lblFencerDatabase()->text(),
             u"Scroll Through Fencer Database, click to select. 4 fencers."_s);
    // Skipping the extraction leaves the club label's design caption.
    QCOMPARE(m_panel->lblClubDatabase()->text(), u"Scroll Through Club Database, click to select."_s);
    QCOMPARE(m_panel->lblCountryDatabase()->text(), u"Scroll Through Country Database"_s);

    // Columns follow the width rule of each list's width.
    for (DatabaseListView *list :
         {m_panel->lvwFencerData(), m_panel->lvwClubData(), m_panel->lvwCountryData()}) {
        // The width rule works in twips at 15 per pixel: the list width times 15 goes in, and each
        // twip width divided by 15 and rounded must equal the section size, so 1500 twips makes a
        // 100 pixel column.
        const QList<double> widths = list->list().columnWidthsTwips(list->width() * 15, 15);
        QCOMPARE(list->header()->count(), widths.size());
        for (int column = 0; column < widths.size(); ++column)
            QCOMPARE(list->header()->sectionSize(column), qRound(widths[column] / 15));
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(!list->rootIsDecorated());
    }
    QCOMPARE(m_panel->lvwFencerData()->model()->headerData(0, Qt::Horizontal).toString(), u"Name"_s);
    // Before focus the box shows its caption; focusing it empties the text, as
    // typingSearchesAndPreviews checks.
    QCOMPARE(m_panel->txtSearchName()->text(), u"Name Search"_s);
    QCOMPARE(m_panel->txtSearchCountry()->toolTip(), u"Enter the name of the country or its IOC code"_s);
}

void TestDatabasePanel::typingSearchesAndPreviews_data()
{
    // before is typed first, so rows starting from "smi" have Smith, John selected and its red
    // picture shown when typed replaces the text.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QColor>("preview");
    QTest::addColumn<bool>("deletable");
    QTest::addColumn<QString>("refusal"); // for the status line; "" when none

    QTest::newRow("prefix in any case finds the picture")
        << u""_s << u"smi"_s << 1 << QColor(Qt::red) << true << QString();
    // "ber" selects Bergstrand, who has no picture file, so there is nothing to delete.
    QTest::newRow("no picture file empties the preview")
        << u"smi"_s << u"ber"_s << 3 << QColor() << false << QString();
    // A file found that cannot be shown can still be deleted, and says why
    // the preview is empty.
    QTest::newRow("a file that is no picture") << u"smi"_s << u"jon"_s << 0 << QColor() << true
                                               << u"JonesMary.jpg not loaded: Unsupported image format"_s;
    // The expected text carries the image's size and the reader's allocation limit, so the check
    // follows whatever limit Qt is set to.
    QTest::newRow("a picture too large to decode")
        << u"smi"_s << u"smith, a"_s << 2 << QColor() << true
        << u"SmithAnna.bmp not loaded: 8000 × 6000 pixels need 184 MB, more than the %1 MB allowed"_s.arg(
               QImageReader::allocationLimit());
    // "zz" matches nothing: the selection from "smi" stays on row 1 and Delete stays enabled,
    // while the preview is emptied.
    QTest::newRow("no match empties the preview, Delete stays")
        << u"smi"_s << u"zz"_s << 1 << QColor() << true << QString();
}

void TestDatabasePanel::typingSearchesAndPreviews()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(int, selected);
    QFETCH(QColor, preview);
    QFETCH(bool, deletable);
    QFETCH(QString, refusal);

    SearchBox *name = m_panel->txtSearchName();
    name->setFocus();
    QCOMPARE(name->text(), QString());
    if (!before.isEmpty())
        QTest::keyClicks(name, before);
    // Typing over the whole text never leaves the box empty in between.
    name->selectAll();
    // Made after before is typed, so only refusals caused by typed are counted.
    QSignalSpy refused(m_panel, &DatabasePanel::previewRefused);
    // Every key reaches the box: typing is what the box is for.
    QTest::keyClicks(name, typed);
    QCOMPARE(name->text(), typed);
    QCOMPARE(m_panel->lvwFencerData()->selectedRow(), selected);
    QCOMPARE(previewColour(m_panel->imgFencer()), preview);
    QCOMPARE(m_panel->isFencerPixDeletable(), deletable);
    // A refusal is expected exactly when the row names one; its first argument is the status text.
    QCOMPARE(refused.isEmpty(), refusal.isEmpty());
    if (!refusal.isEmpty())
        QCOMPARE(refused.last().at(0).toString(), refusal);
}

void TestDatabasePanel::countryBox_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QColor>("flag");

    // "fra" matches France's code and becomes its name with the green flag; "it" is searched as a
    // name and finds Italy, which has no flag file; a failed search after "fra" leaves France
    // selected and its flag shown.
    QTest::newRow("a code becomes the name")
        << QStringList{u"fra"_s} << u"France"_s << 0 << QColor(Qt::green);
    QTest::newRow("two letters search names") << QStringList{u"it"_s} << u"it"_s << 1 << QColor();
    QTest::newRow("no match keeps the flag")
        << QStringList{u"fra"_s, u"xy"_s} << u"xy"_s << 0 << QColor(Qt::green);
}

void TestDatabasePanel::countryBox()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, text);
    QFETCH(int, selected);
    QFETCH(QColor, flag);

    SearchBox *country = m_panel->txtSearchCountry();
    for (const QString &keys : typed) {
        country->selectAll();
        QTest::keyClicks(country, keys);
    }
    QCOMPARE(country->text(), text);
    QCOMPARE(m_panel->lvwCountryData()->selectedRow(), selected);
    QCOMPARE(previewColour(m_panel->imgFlag()), flag);
}

void TestDatabasePanel::countryBoxTypedKeyByKey_data()
{
    QTest::addColumn<QString>("keys"); // "\b" is Backspace
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("afterLeaving");

    // A code turns the box into the name, the part not typed selected, so
    // that typing on replaces it.
    QTest::newRow("SWE") << u"SWE"_s << u"Sweden"_s << u"den"_s << u"Sweden"_s;
    QTest::newRow("Swe") << u"Swe"_s << u"Sweden"_s << u"den"_s << u"Sweden"_s;
    QTest::newRow("Sweden") << u"Sweden"_s << u"Sweden"_s << u""_s << u"Sweden"_s;
    QTest::newRow("sweden") << u"sweden"_s << u"sweden"_s << u""_s << u"Sweden"_s;
    QTest::newRow("Switzerland") << u"Switzerland"_s << u"Switzerland"_s << u""_s << u"Switzerland"_s;
    // The code of a name it does not begin: all of the name is selected.
    QTest::newRow("SUI") << u"SUI"_s << u"Switzerland"_s << u"Switzerland"_s << u"Switzerland"_s;
    // "Mar" is Morocco's code; the name typed on is another country's.
    QTest::newRow("Marshall Islands")
        << u"Marshall Islands"_s << u"Marshall Islands"_s << u""_s << u"Marshall Islands"_s;
    // Backspace takes the completion away and is never completed again.
    QTest::newRow("Swe, Backspace") << u"Swe\b"_s << u"Swe"_s << u""_s << u"Sweden"_s;
    QTest::newRow("Swe, Backspace twice") << u"Swe\b\b"_s << u"Sw"_s << u""_s << u"Sweden"_s;
    QTest::newRow("Swed, Backspace") << u"Swed\b"_s << u"Swe"_s << u""_s << u"Sweden"_s;
}

void TestDatabasePanel::countryBoxTypedKeyByKey()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(QString, afterLeaving);

    // SWE begins Sweden's name, SUI does not begin Switzerland's, and MAR is Morocco's code while
    // its letters also begin Marshall Islands.
    m_database->countries().addEntries({{u"Sweden"_s, {u"SWE"_s, u"swe.bmp"_s}},
                                        {u"Switzerland"_s, {u"SUI"_s, u"sui.bmp"_s}},
                                        {u"Morocco"_s, {u"MAR"_s, u"mar.bmp"_s}},
                                        {u"Marshall Islands"_s, {u"MHL"_s, u"mhl.bmp"_s}}});
    SearchBox *country = m_panel->txtSearchCountry();
    country->setFocus();
    QVERIFY(country->hasFocus());
    // One key at a time, as a person types.
    for (const QChar key : keys)
        QTest::keyClick(country, key.toLatin1());
    QCOMPARE(country->text(), text);
    QCOMPARE(country->selectedText(), selected);
    // Leaving the box completes what is left in it: "Sw" and "Swe" both become Sweden, the first
    // of the two names they begin.
    m_elsewhere->setFocus();
    QCOMPARE(country->text(), afterLeaving);
}

void TestDatabasePanel::focusEmptiesAndCompletes_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");

    // A known prefix completes to the full entry when focus leaves; an unknown name is kept, but
    // an unknown country is replaced by the caption, as is any empty box.
    QTest::newRow("name prefix") << int(NameBox) << u"smith, j"_s << u"Smith, John"_s;
    QTest::newRow("unknown name stays") << int(NameBox) << u"Nobody"_s << u"Nobody"_s;
    QTest::newRow("empty name") << int(NameBox) << u""_s << u"- Name"_s;
    QTest::newRow("club prefix") << int(ClubBox) << u"ny"_s << u"NY Athletic"_s;
    QTest::newRow("empty club") << int(ClubBox) << u""_s << u"- Club"_s;
    QTest::newRow("country name prefix") << int(CountryBox) << u"Wa"_s << u"Wales"_s;
    QTest::newRow("unknown country") << int(CountryBox) << u"Atlantis"_s << u"- Country"_s;
}

void TestDatabasePanel::focusEmptiesAndCompletes()
{
    QFETCH(int, which);
    QFETCH(QString, typed);
    QFETCH(QString, after);

    SearchBox *search = box(which);
    // The text is set before focusing so the test shows focus throwing away an earlier search.
    search->setText(u"old search"_s);
    search->setFocus();
    QVERIFY(search->hasFocus());
    QCOMPARE(search->text(), QString());
    QTest::keyClicks(search, typed);
    m_elsewhere->setFocus();
    QCOMPARE(search->text(), after);
}

void TestDatabasePanel::enterTakesTheSelectedEntry()
{
    SearchBox *name = m_panel->txtSearchName();
    name->setFocus();
    // "sm" selects the first Smith in list order, row 1, which Return copies into the box.
    QTest::keyClicks(name, u"sm"_s);
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(name->text(), u"Smith, John"_s);

    // Without a selected entry Enter changes nothing.
    SearchBox *club = m_panel->txtSearchClub();
    club->setFocus();
    QTest::keyClicks(club, u"zz"_s);
    // Key_Enter, the keypad key, is tried on the club box.
    QTest::keyClick(club, Qt::Key_Enter);
    QCOMPARE(club->text(), u"zz"_s);
}

void TestDatabasePanel::fencerClickCopiesIntoTheBoxes_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("club");
    QTest::addColumn<int>("clubRow");
    QTest::addColumn<QString>("country");
    QTest::addColumn<int>("countryRow");

    // Clicking Smith, John fills all three boxes from the row and selects the club and country
    // rows that match them.
    QTest::newRow("all known") << 1 << u"Smith, John"_s << u"NY Athletic"_s << 0 << u"France"_s << 0;
    // Jones's Club B selects row 1, the first of the two clubs equal but for case.
    QTest::newRow("club in another case") << 0 << u"Jones, Mary"_s << u"Club B"_s << 1 << u"Wales"_s << 2;
    // A club or country not in its list leaves that box's earlier text and no selected row.
    QTest::newRow("unknown club keeps the club box")
        << 2 << u"Smith, Anna"_s << u"Club Search"_s << -1 << u"Italy"_s << 1;
    QTest::newRow("unknown country keeps the country box")
        << 3 << u"Bergstrand, Olof Erik"_s << u"Club B"_s << 1 << u"Country Search"_s << -1;
}

void TestDatabasePanel::fencerClickCopiesIntoTheBoxes()
{
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(QString, club);
    QFETCH(int, clubRow);
    QFETCH(QString, country);
    QFETCH(int, countryRow);

    clickRow(m_panel->lvwFencerData(), row);
    QCOMPARE(m_panel->txtSearchName()->text(), name);
    QCOMPARE(m_panel->lvwFencerData()->selectedRow(), row);
    QCOMPARE(m_panel->txtSearchClub()->text(), club);
    QCOMPARE(m_panel->lvwClubData()->selectedRow(), clubRow);
    QCOMPARE(m_panel->txtSearchCountry()->text(), country);
    QCOMPARE(m_panel->lvwCountryData()->selectedRow(), countryRow);
    // Only row 1 has a fencer picture, a club logo, found by the abbreviation NYAC, and a flag
    // file.
    if (row == 1) {
        QCOMPARE(previewColour(m_panel->imgFencer()), QColor(Qt::red));
        QCOMPARE(previewColour(m_panel->imgClub()), QColor(Qt::blue));
        QCOMPARE(previewColour(m_panel->imgFlag()), QColor(Qt::green));
    }
}

void TestDatabasePanel::fencerClickTakesTheClickedOfTwoOfOneName()
{
    // A second "Smith, John", of another club and country, at the end.
    m_database->fencers().add(
        {u"Smith, John"_s, {u"Smith"_s, u"John"_s, u""_s, u"Club B"_s, u"CB"_s, u"Wales"_s}});
    // add appends, so the new fencer is row 4; its club and country, not those of row 1, must fill
    // the boxes.
    clickRow(m_panel->lvwFencerData(), 4);

    QCOMPARE(m_panel->txtSearchName()->text(), u"Smith, John"_s);
    QCOMPARE(m_panel->lvwFencerData()->selectedRow(), 4);
    QCOMPARE(m_panel->txtSearchClub()->text(), u"Club B"_s);
    QCOMPARE(m_panel->lvwClubData()->selectedRow(), 1);
    QCOMPARE(m_panel->txtSearchCountry()->text(), u"Wales"_s);
    QCOMPARE(m_panel->lvwCountryData()->selectedRow(), 2);
}

void TestDatabasePanel::clubClickSelectsFirstEqualClub()
{
    // Clicking the case variant selects and shows the first club equal to it, row 1.
    clickRow(m_panel->lvwClubData(), 2); // "CLUB B"
    QCOMPARE(m_panel->lvwClubData()->selectedRow(), 1);
    QCOMPARE(m_panel->txtSearchClub()->text(), u"Club B"_s);

    clickRow(m_panel->lvwCountryData(), 3);
    QCOMPARE(m_panel->txtSearchCountry()->text(), u"Germany"_s);
}

void TestDatabasePanel::headerClicksSort()
{
    DatabaseListView *list = m_panel->lvwFencerData();
    QHeaderView *header = list->header();
    QVERIFY(!header->isSortIndicatorShown());
    // Row 1 holds Smith, John before any sort; the selection follows that entry as rows move.
    list->selectEntry(1); // "Smith, John" stays selected through the sorts

    auto firstTexts = [list] {
        QStringList texts;
        for (int row = 0; row < list->list().count(); ++row)
            texts.append(list->list().entry(row).text);
        return texts;
    };
    const QStringList ascending{u"Bergstrand, Olof Erik"_s, u"Jones, Mary"_s, u"Smith, Anna"_s,
                                u"Smith, John"_s};
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());

    // Clicks on the same header alternate the order, starting ascending from the unsorted list.
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder, Qt::AscendingOrder}) {
        clickHeader(list, 0);
        QCOMPARE(list->list().sortOrder(), order);
        QCOMPARE(firstTexts(), order == Qt::AscendingOrder ? ascending : descending);
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), 0);
        QCOMPARE(header->sortIndicatorOrder(), order);
        // The selected row still shows Smith, John after every reordering.
        QCOMPARE(list->list().entry(list->selectedRow()).text, u"Smith, John"_s);
    }

    // Another column sorts ascending by it: "Club Name".
    clickHeader(list, 4);
    // Nowhere Club sorts before NY Athletic, so the comparison is not by code point, where
    // upper-case Y would come before lower-case o.
    QCOMPARE(list->list().sortColumn(), 4);
    QCOMPARE(list->list().sortOrder(), Qt::AscendingOrder);
    QCOMPARE(header->sortIndicatorSection(), 4);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(list->list().field(0, 4), u"Club B"_s);
    QCOMPARE(list->list().field(3, 4), u"NY Athletic"_s);
}

void TestDatabasePanel::saveButtonFollowsTheUnsavedFlag()
{
    QPushButton *save = m_panel->cmdSaveDatabase();
    QCOMPARE(save->text(), u"Save Updated Database"_s);
    QVERIFY(!save->isEnabled());
    m_database->fencers().add({u"Zed, Ann"_s, {u"Zed"_s, u"Ann"_s, u""_s, u"Club B"_s, u"CB"_s, u"Wales"_s}});
    // Enabling follows the database's unsaved flag; adding a row alone is not what is checked.
    m_database->setUnsaved(true);
    QVERIFY(save->isEnabled());

    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(!save->isEnabled());
    QVERIFY(!m_database->isUnsaved());
    QFile fencers(m_folders.dataFolder + u"fencers.csv"_s);
    QVERIFY(fencers.open(QIODevice::ReadOnly));
    // Rows are written in list order with CRLF endings, the new one last and its empty middle name
    // as an empty field.
    QVERIFY(fencers.readAll().endsWith(
        "Bergstrand,Olof,Erik,Club B,CB,Atlantis\r\nZed,Ann,,Club B,CB,Wales\r\n"));
}

void TestDatabasePanel::failedSaveIsShown()
{
    // A folder where "fencers.csv" should be cannot be replaced by a file.
    const QString fencers = m_folders.dataFolder + u"fencers.csv"_s;
    QVERIFY(QFile::remove(fencers));
    QVERIFY(QDir().mkdir(fencers));
    // The folder is removed at scope exit, also when a check returns early; cleanup lists only
    // files and would leave it behind.
    const auto removeFolder = qScopeGuard([&] { QDir().rmdir(fencers); });
    const QByteArray clubs = testfiles::fileBytes(m_folders.dataFolder + u"clubs.csv"_s);
    m_database->setUnsaved(true);

    QTest::mouseClick(m_panel->cmdSaveDatabase(), Qt::LeftButton);

    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].icon, QMessageBox::Warning);
    const QString start = u"The database could not be saved:\nfencers.csv: "_s;
    QVERIFY2(m_shown[0].text.startsWith(start), qPrintable(m_shown[0].text));
    // Something must follow the file name in the message, the reason the save failed.
    QVERIFY(m_shown[0].text.size() > start.size());
    // Nothing changed, and the button is there for another try.
    QCOMPARE(testfiles::fileBytes(m_folders.dataFolder + u"clubs.csv"_s), clubs);
    QVERIFY(m_panel->cmdSaveDatabase()->isEnabled());
    QVERIFY(m_database->isUnsaved());
}

void TestDatabasePanel::saveKeepsAFileItCouldNotRead()
{
    // Replaced after start-up by a file the reader would pass over.
    const QByteArray foreign = "Club;Short\r\nFoil Club;FC\r\n";
    const QString clubs = m_folders.dataFolder + u"clubs.csv"_s;
    // Semicolons instead of commas, so the reader would not take this as a club file.
    QVERIFY(testfiles::writeBytes(clubs, foreign));
    m_database->setUnsaved(true);

    QTest::mouseClick(m_panel->cmdSaveDatabase(), Qt::LeftButton);
    QVERIFY(!m_panel->cmdSaveDatabase()->isEnabled());

    // The kept copy is found by its name ending in _clubs.csv; exactly one must exist.
    const QStringList backups = QDir(m_folders.dataFolder).entryList({u"*_clubs.csv"_s}, QDir::Files);
    QCOMPARE(backups.size(), 1);
    const QString backup = m_folders.dataFolder + backups[0];
    QCOMPARE(testfiles::fileBytes(backup), foreign);
    // The file is rewritten from the database's clubs, not merged with the kept copy.
    QVERIFY(testfiles::fileBytes(clubs).startsWith("Club Name,Club Abrev\r\nNY Athletic,NYAC\r\n"));
    // Told once, with the file and the place it was kept.
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].icon, QMessageBox::Information);
    QVERIFY2(m_shown[0].text.contains(u'"' + clubs + u'"'), qPrintable(m_shown[0].text));
    QVERIFY2(m_shown[0].text.contains(u'"' + backup + u'"'), qPrintable(m_shown[0].text));

    // A second save with the rewritten file in place adds no message.
    m_database->setUnsaved(true);
    QTest::mouseClick(m_panel->cmdSaveDatabase(), Qt::LeftButton);
    QCOMPARE(m_shown.size(), 1);
}

void TestDatabasePanel::readingTellsOfReplacedCharacters()
{
    // Saved by an editor as UTF-8: a name Windows-1252 cannot hold.
    QVERIFY(testfiles::writeBytes(m_folders.dataFolder + u"fencers.csv"_s,
                                  "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\n"
                                  "\xc5\x81ukasz,Jan,,,,Poland\nZo\xc3\xab,Chlo\xc3\xa9,,,,France\n"));
    // Only the fencer file is replaced; the lists are emptied first so the reread rows start at 0
    // and the other files come back as before.
    for (DatabaseListModel *list : {&m_database->fencers(), &m_database->clubs(), &m_database->countries()})
        list->clear();
    SkipProgress progress;
    m_panel->readDatabaseFiles(progress);

    // The first name is stored with a letter replaced; the second keeps its accents, so only one
    // row is counted in the notice.
    QCOMPARE(m_database->fencers().entry(0).text, u"Lukasz, Jan"_s);
    QCOMPARE(m_database->fencers().entry(1).text, u"Zo\u00eb, Chlo\u00e9"_s);
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].icon, QMessageBox::Information);
    QCOMPARE(m_shown[0].text, fittedRowsNotice(1));
}

void TestDatabasePanel::defaultCountryButtons()
{
    QLineEdit *text = m_panel->txtDefaultCountry();
    QCheckBox *use = m_panel->chkUseDC();
    QCOMPARE(text->text(), u"Default Country"_s);

    // "Use" needs an entered country.
    QTest::mouseClick(use, Qt::LeftButton);
    // The click is refused while the default country text is still its caption.
    QCOMPARE(use->checkState(), Qt::Unchecked);

    // "Set" without a selected country changes nothing.
    QTest::mouseClick(m_panel->cmdSetDC(), Qt::LeftButton);
    QCOMPARE(text->text(), u"Default Country"_s);

    // setText, not typing; the partial name is enough for Set to copy the full name Italy, without
    // ticking Use.
    m_panel->txtSearchCountry()->setText(u"Ital"_s);
    QTest::mouseClick(m_panel->cmdSetDC(), Qt::LeftButton);
    QCOMPARE(text->text(), u"Italy"_s);
    QCOMPARE(use->checkState(), Qt::Unchecked);
    QTest::mouseClick(use, Qt::LeftButton);
    QCOMPARE(use->checkState(), Qt::Checked);

    // Clear empties the text and unticks Use, and with no country Use cannot be ticked again.
    QTest::mouseClick(m_panel->cmdClearDC(), Qt::LeftButton);
    QCOMPARE(text->text(), QString());
    QCOMPARE(use->checkState(), Qt::Unchecked);
    QTest::mouseClick(use, Qt::LeftButton);
    QCOMPARE(use->checkState(), Qt::Unchecked);
}

void TestDatabasePanel::resetEditorEmptiesBoxesAndPreviews()
{
    // Row 1 is the fencer with a picture and a flag, so there are previews for the reset to empty.
    clickRow(m_panel->lvwFencerData(), 1);
    QVERIFY(m_panel->imgFencer()->hasPicture());
    QVERIFY(m_panel->imgFlag()->hasPicture());

    // Reset puts each box back to its caption and empties all three previews.
    QTest::mouseClick(m_panel->cmdResetEditor(), Qt::LeftButton);
    QCOMPARE(m_panel->txtSearchName()->text(), u"- Name"_s);
    QCOMPARE(m_panel->txtSearchClub()->text(), u"- Club"_s);
    QCOMPARE(m_panel->txtSearchCountry()->text(), u"- Country"_s);
    for (const PreviewBox *preview : {m_panel->imgFencer(), m_panel->imgClub(), m_panel->imgFlag()})
        QVERIFY(!preview->hasPicture());
}

void TestDatabasePanel::deleteAsksFirst_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestDatabasePanel::deleteAsksFirst()
{
    QFETCH(bool, ok);
    int asked = 0;
    // The callback replaces the confirmation window; counting its calls proves the panel asks
    // exactly once per click.
    m_panel->setAskDeleteDatabase([&] {
        ++asked;
        return ok;
    });
    QCOMPARE(m_panel->cmdDeleteDatabase()->text(), u"Delete All Fencer and Club Data"_s);
    QTest::mouseClick(m_panel->cmdDeleteDatabase(), Qt::LeftButton);
    QCOMPARE(asked, 1);

    const QDir data(m_folders.dataFolder);
    // Backups are found by names starting with "20" and ending in the data file's name.
    const QStringList backups = data.entryList({u"20*_fencers.csv"_s, u"20*_clubs.csv"_s}, QDir::Files);
    QCOMPARE(backups.size(), ok ? 2 : 0);
    QCOMPARE(data.exists(u"fencers.csv"_s), !ok);
    QCOMPARE(data.exists(u"clubs.csv"_s), !ok);
    // Only fencers and clubs are deleted; the country list keeps its four rows.
    QCOMPARE(m_database->fencers().count(), ok ? 0 : 4);
    QCOMPARE(m_database->clubs().count(), ok ? 0 : 3);
    QCOMPARE(m_database->countries().count(), 4);
    QCOMPARE(m_panel->lblFencerDatabase()->text(),
             ok ? u"Scroll Through Fencer Database, click to select. 0 fencers."_s
                : u"Scroll Through Fencer Database, click to select. 4 fencers."_s);
    // After a delete the club label gains a count; a cancel leaves its caption as read.
    QCOMPARE(m_panel->lblClubDatabase()->text(),
             ok ? u"Scroll Through Club Database, click to select. 0 clubs."_s
                : u"Scroll Through Club Database, click to select."_s);
    // The backups are removed here, which also clears them before cleanup lists the remaining csv
    // files.
    for (const QString &backup : backups)
        QVERIFY(QFile::remove(data.filePath(backup)));
}

QTEST_MAIN(TestDatabasePanel)
#include "tst_databasepanel.moc"
