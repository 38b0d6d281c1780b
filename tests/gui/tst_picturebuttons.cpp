/*
 * Starts the whole Application, as a program run would, over a data tree built in the documents
 * folder, and checks the fencer-picture and club-logo buttons on its main window. The file chooser
 * and the delete confirmation are replaced by lambdas. The real message box answers with its
 * second button as soon as it waits. The camera is a fake source whose frames the tests push. Each
 * test fills a competitor row and a search box through prepareRow and clicks a button. It then
 * checks the bitmap files on disk, the preview boxes, the status line, the bold font in the row
 * and the pictureStored emissions recorded in m_stored.
 */
#include "core/lists/competitoreditor.h"
#include "gui/app/application.h"
#include "gui/app/framewindow.h"
#include "gui/app/mainwindow.h"
#include "gui/app/messagebox.h"
#include "gui/database/databaselistview.h"
#include "gui/database/databasepanel.h"
#include "gui/database/picturebuttons.h"
#include "gui/database/previewbox.h"
#include "gui/database/searchbox.h"
#include "gui/lists/competitorpanel.h"
#include "gui/pictures/cameracapture.h"
#include "platform/epollstripsockets.h"
#include "platform/openalsounddevice.h"
#include "support/drawnpicture.h"
#include "support/fakecamerasource.h"
#include "support/filebytes.h"
#include "support/namedpipe.h"

#include <QBuffer>
#include <QComboBox>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using testfiles::writeBytes;

// Registered so that PictureKind can be a column type in the data tables below.
Q_DECLARE_METATYPE(PictureKind)

namespace {

// Header row, then two fencers: prepareRow adds the second one to the competitor list, and init
// gives the first one a picture file.
const QByteArray kFencers = "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\r\n"
                            "Smith,John,,Club A,CA,France\r\n"
                            "Jones,Mary,Ann,Club B,CB,Wales\r\n";
const QByteArray kClubs = "Club Name,Club Abrev\r\nClub A,CA\r\nClub B,CB\r\n";
// Each line holds a code, a country name and a bitmap file name.
const QByteArray kCountries = "FRA,France,fra.bmp\r\nWAL,Wales,wal.bmp\r\n";

// One pictureStored emission: the kind, the file written and the key it was stored under.
struct Stored
{
    PictureKind kind;
    QString path;
    QString key;
};

} // namespace

// The picture buttons on the real main window, started as the program starts.
class TestPictureButtons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startsDisabledBesideTheOtherControls();
    void browseStoresTheBitmapUnderTheKey_data();
    void browseStoresTheBitmapUnderTheKey();
    void browseThatGetsNoPictureChangesNothing_data();
    void browseThatGetsNoPictureChangesNothing();
    void refusalShowsItsLimitInTheStatusLine_data();
    void refusalShowsItsLimitInTheStatusLine();
    void browseOfANamedPipeSaysWhy();
    void deleteAsksAndFollowsTheAnswer_data();
    void deleteAsksAndFollowsTheAnswer();
    void deleteWithoutAFileAsksNothing();
    void pictureThatCannotBeShownCanBeDeleted_data();
    void pictureThatCannotBeShownCanBeDeleted();
    void deleteWithoutAnEntryOnlyClearsThePicture_data();
    void deleteWithoutAnEntryOnlyClearsThePicture();
    void captureStoresTheFrameUnderTheKey_data();
    void captureStoresTheFrameUnderTheKey();

private:
    // Root of the program's data tree; every stored picture path the tests expect is built from
    // it.
    QString dataFolder() const { return m_documents + u"/CorvData/"_s; }
    MainWindow *main() const { return m_app->mainWindow(); }
    PictureButtons *buttons() const { return main()->pictureButtons(); }
    DatabasePanel *database() const { return main()->databasePanel(); }
    CompetitorPanel *competitors() const { return main()->competitorPanel(); }
    // Jones on row 1, the row-number box back on row 1, the search box of
    // the kind holding the text.
    void prepareRow(PictureKind kind, const QString &search);
    // Returns the folder that the program opened the chooser at; an empty file makes the chooser
    // act as if it was cancelled.
    QString browse(PictureKind kind, const QString &file);

    QString m_documents;
    QString m_photo; // a JPEG picture outside the data folder
    std::unique_ptr<Application> m_app;
    FakeCameraSource *m_camera = nullptr; // the capture's, once made
    // Filled by the pictureStored connection made in init and cleared at each init.
    QList<Stored> m_stored;
};

void TestPictureButtons::init()
{
    m_documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder must lie under HOME, because cleanup removes it recursively.
    QVERIFY(m_documents.startsWith(qEnvironmentVariable("HOME")));
    QVERIFY(testfiles::makeDataTree(m_documents));
    QVERIFY(writeBytes(dataFolder() + u"fencers.csv"_s, kFencers));
    QVERIFY(writeBytes(dataFolder() + u"clubs.csv"_s, kClubs));
    QVERIFY(writeBytes(dataFolder() + u"countries.csv"_s, kCountries));
    // 40 × 30 is the size that later tests expect back from stored bitmaps and previews.
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    m_photo = m_documents + u"/photo.jpg"_s;
    QVERIFY(photo.save(m_photo, "JPG"));
    // Smith has a picture already.
    QVERIFY(photo.save(dataFolder() + u"graphics/pix/Fencer_Images/SmithJohn.jpg"_s, "JPG"));

    PlatformServices services;
    services.stripSockets = [] {
        return std::make_unique<EpollStripSockets>();
    };
    services.openSoundDevice = [](QString *error) -> std::unique_ptr<SoundDevice> {
        return OpenAlSoundDevice::open(error);
    };
    // Cleared before the factory runs, so m_camera is non-null only once the program has asked for
    // its camera; the capture test checks this.
    m_camera = nullptr;
    // The factory keeps a raw pointer to the camera it hands over; ownership passes to the program
    // with the returned unique_ptr.
    services.camera = [this] {
        auto camera = std::make_unique<FakeCameraSource>();
        camera->addDevice(u"Desk webcam"_s, {{640, 480, 30, CameraFormatCode::Yuyv}});
        m_camera = camera.get();
        return camera;
    };
    m_app = std::make_unique<Application>(std::move(services), [](int) {});
    MessageBoxWindow *box = m_app->messageBox();
    // Any question put through the real box is answered with the second button as soon as it
    // waits, so no test blocks on it; with a direct connection the answer comes inside the
    // emission itself.
    connect(box, &MessageBoxWindow::waitStarted, box, &MessageBoxWindow::cancelButtonClick);
    QVERIFY(m_app->main());
    // Waits until the frame is shown so that the geometry and visibility checks see the laid-out
    // window.
    QVERIFY(QTest::qWaitForWindowExposed(m_app->frameWindow()));
    m_stored.clear();
    connect(buttons(), &PictureButtons::pictureStored, this,
            [this](PictureKind kind, const QString &path, const QString &key) {
                m_stored.append({kind, path, key});
            });
    // Any confirmation that a test does not expect aborts the whole run; tests that expect one
    // install their own answer.
    buttons()->setConfirm([](const QString &, const QString &) {
        qFatal("unexpected question");
        return false;
    });
}

void TestPictureButtons::cleanup()
{
    // The application is destroyed first, so none of it still refers to the files when the tree is
    // removed.
    m_app.reset();
    QDir(m_documents).removeRecursively();
}

void TestPictureButtons::prepareRow(PictureKind kind, const QString &search)
{
    database()->txtSearchName()->setText(u"Jones, Mary Ann"_s);
    database()->txtSearchClub()->setText(u"Club B"_s);
    database()->txtSearchCountry()->setText(u"Wales"_s);
    // Add builds the row from the three search boxes; the row-0 name box then holds the searched
    // fencer.
    QTest::mouseClick(competitors()->cmdAdd(), Qt::LeftButton);
    QCOMPARE(competitors()->txtName(0)->text(), u"Jones, Mary Ann"_s);
    competitors()->cboFencerNum()->setCurrentIndex(0);
    (kind == PictureKind::FencerPicture ? database()->txtSearchName() : database()->txtSearchClub())
        ->setText(search);
}

QString TestPictureButtons::browse(PictureKind kind, const QString &file)
{
    QString folder;
    // The chooser records the folder it is opened at and returns file as if the user had picked
    // it.
    buttons()->setChoosePictureFile([&](const QString &initialFolder) {
        folder = initialFolder;
        return file;
    });
    QTest::mouseClick(kind == PictureKind::FencerPicture ? buttons()->cmdBrowseFencerPix()
                                                         : buttons()->cmdBrowseClubLogos(),
                      Qt::LeftButton);
    return folder;
}

void TestPictureButtons::startsDisabledBesideTheOtherControls()
{
    QCOMPARE(buttons()->cmdBrowseFencerPix()->text(), u"Browse"_s);
    QCOMPARE(buttons()->cmdDeleteClubLogo()->text(), u"Delete Image"_s);
    QVERIFY(buttons()->cmdBrowseFencerPix()->isEnabled() && buttons()->cmdBrowseClubLogos()->isEnabled());
    QVERIFY(!buttons()->cmdDeleteFencerPix()->isEnabled() && !buttons()->cmdDeleteClubLogo()->isEnabled());
    QVERIFY(buttons()->lblStatus()->text().isEmpty());

    // Nothing of ours covers another control, nor the places kept free.
    const ScreenMetrics metrics = m_app->context().metrics;
    // Converts a rectangle given in twips into pixels using the screen's metrics.
    const auto toPixels = [&](const QRect &twips) {
        return metrics.toPixels(twips.left(), twips.top(), twips.width(), twips.height());
    };
    // The three kept places plus each control's geometry form the area that every other widget
    // must stay clear of.
    QList<QRect> ours{toPixels(PictureButtons::kFencerCapturePlace),
                      toPixels(PictureButtons::kClubCapturePlace),
                      toPixels(PictureButtons::kGraphicsLocationsPlace)};
    const QList<QWidget *> controls{buttons()->fraFencerPix(),       buttons()->fraClubLogo(),
                                    buttons()->cmdBrowseFencerPix(), buttons()->cmdBrowseClubLogos(),
                                    buttons()->cmdDeleteFencerPix(), buttons()->cmdDeleteClubLogo(),
                                    buttons()->cmdCaptureFencerImage(), buttons()->cmdCaptureClubLogo(),
                                    buttons()->lblStatus()};
    for (QWidget *control : controls) {
        QCOMPARE(control->parentWidget(), main());
        QVERIFY(control->isVisible());
        ours.append(control->geometry());
    }
    const QRect window = main()->rect();
    const int rightHalf = metrics.toPixelsX(9660);
    // Each place lies wholly inside the window and starts no further left than rightHalf.
    for (const QRect &place : ours) {
        QVERIFY(window.contains(place));
        QVERIFY(place.left() >= rightHalf);
    }
    QCOMPARE(buttons()->cmdCaptureFencerImage()->geometry(), toPixels(PictureButtons::kFencerCapturePlace));
    QCOMPARE(buttons()->cmdCaptureClubLogo()->geometry(), toPixels(PictureButtons::kClubCapturePlace));
    QCOMPARE(buttons()->cmdCaptureClubLogo()->text(), u"Capture"_s);
    // "Graphics Locations" takes the place kept for it.
    QCOMPARE(main()->cmdFTP()->geometry(), toPixels(PictureButtons::kGraphicsLocationsPlace));
    // Every other visible direct child of the main window must not overlap any of these areas; the
    // one button moved into a kept place is excepted, and a failure names the overlapping widget's
    // class.
    for (QWidget *other : main()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (controls.contains(other) || other == main()->cmdFTP() || !other->isVisible())
            continue;
        for (const QRect &place : ours)
            QVERIFY2(!place.intersects(other->geometry()), other->metaObject()->className());
    }

    // The name box's look-up finds Smith's picture: his Delete is enabled.
    database()->txtSearchName()->setText(u"Smith"_s);
    // Typing into the search box runs the look-up without any click: the first fencer's existing
    // picture enables Delete.
    QVERIFY(buttons()->cmdDeleteFencerPix()->isEnabled());
}

void TestPictureButtons::browseStoresTheBitmapUnderTheKey_data()
{
    QTest::addColumn<PictureKind>("kind");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("file");
    QTest::newRow("fencer by last name")
        << PictureKind::FencerPicture << u"Jones"_s << u"graphics/pix/Fencer_Images/JonesMaryAnn.bmp"_s;
    QTest::newRow("club by name") << PictureKind::ClubLogo << u"Club B"_s
                                  << u"graphics/pix/Club_Logos/CB.bmp"_s;
}

void TestPictureButtons::browseStoresTheBitmapUnderTheKey()
{
    QFETCH(PictureKind, kind);
    QFETCH(QString, search);
    QFETCH(QString, file);
    const bool fencer = kind == PictureKind::FencerPicture;
    prepareRow(kind, search);
    QPushButton *deleteButton = fencer ? buttons()->cmdDeleteFencerPix() : buttons()->cmdDeleteClubLogo();
    QLineEdit *box = fencer ? competitors()->txtName(0) : competitors()->txtClub(0);
    QVERIFY(!deleteButton->isEnabled());
    QVERIFY(!box->font().bold());

    const QString folder = browse(kind, m_photo);
    // The chooser opens in the folder the picture will be stored in, given with a trailing slash.
    QCOMPARE(folder, QFileInfo(dataFolder() + file).path() + u'/');
    const QString saved = dataFolder() + file;
    // The chosen file is a JPEG, yet the stored file is a Windows bitmap, which starts with BM.
    QVERIFY(testfiles::fileBytes(saved).startsWith("BM"));
    QCOMPARE(QImage(saved).size(), QSize(40, 30));
    const PreviewBox *preview = fencer ? database()->imgFencer() : database()->imgClub();
    QCOMPARE(preview->image().size(), QSize(40, 30));
    QVERIFY(box->font().bold());
    QVERIFY(deleteButton->isEnabled());
    QCOMPARE(m_stored.size(), 1);
    QCOMPARE(m_stored[0].kind, kind);
    QCOMPARE(m_stored[0].path, saved);
    // The key is the stored file name without its extension.
    QCOMPARE(m_stored[0].key, QFileInfo(file).completeBaseName());
    QVERIFY(buttons()->lblStatus()->text().contains(QFileInfo(file).fileName()));
    // After the save, no file starting with ~ is left in the folder, hidden ones included.
    QVERIFY(QDir(folder).entryList({u"~*"_s}, QDir::Files | QDir::Hidden).isEmpty());
}

void TestPictureButtons::browseThatGetsNoPictureChangesNothing_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("allocationLimit"); // MB; 0: Qt's own
    QTest::addColumn<QString>("status");
    QTest::newRow("dialog cancelled") << true << 0 << QString();
    // Neither a cancel nor a text file with a picture suffix sets the status. In the next row,
    // 1,920,000 bytes in 1,048,576-byte megabytes is rounded up and shown as 2 MB.
    QTest::newRow("file that is no picture") << false << 0 << QString();
    // A picture Qt will not decode says why: 800 x 600 at 32 bits is 1.8 MB.
    QTest::newRow("picture over Qt's allocation limit")
        << false << 1 << u"big.jpg not loaded: 800 × 600 pixels need 2 MB, more than the 1 MB allowed"_s;
}

void TestPictureButtons::browseThatGetsNoPictureChangesNothing()
{
    QFETCH(bool, cancel);
    QFETCH(int, allocationLimit);
    prepareRow(PictureKind::FencerPicture, u"Jones"_s);
    // A known image in the preview shows that a browse which gets no picture leaves the preview
    // alone.
    QImage shown(8, 8, QImage::Format_RGB32);
    shown.fill(Qt::blue);
    database()->imgFencer()->setImage(shown);
    QString chosen = m_documents + u"/notes.jpg"_s;
    QVERIFY(writeBytes(chosen, "these are words"));
    // Qt's reader limit applies to the whole process; the guard restores the value read here, even
    // when a check returns early.
    const int ownLimit = QImageReader::allocationLimit();
    const auto restoreLimit = qScopeGuard([ownLimit] { QImageReader::setAllocationLimit(ownLimit); });
    if (allocationLimit > 0) {
        QImage big(800, 600, QImage::Format_RGB32);
        big.fill(Qt::darkRed);
        chosen = m_documents + u"/big.jpg"_s;
        QVERIFY(big.save(chosen, "JPG"));
        QImageReader::setAllocationLimit(allocationLimit);
    }
    // A copy of the competitor table, compared after the browse to show that the rows are
    // untouched.
    const CompetitorTable records = main()->competitorEditor()->competitors();

    browse(PictureKind::FencerPicture, cancel ? QString() : chosen);
    QCOMPARE(database()->imgFencer()->image(), shown);
    // The picture folder still holds only the one file that init put there.
    QVERIFY(QDir(dataFolder() + u"graphics/pix/Fencer_Images"_s)
                .entryList(QDir::Files | QDir::Hidden)
                .contains(u"SmithJohn.jpg"_s));
    QCOMPARE(
        QDir(dataFolder() + u"graphics/pix/Fencer_Images"_s).entryList(QDir::Files | QDir::Hidden).size(), 1);
    QVERIFY(m_stored.isEmpty());
    // QTEST compares the text against the status column of the current row.
    QTEST(buttons()->lblStatus()->text(), "status");
    QVERIFY(!buttons()->cmdDeleteFencerPix()->isEnabled());
    QVERIFY(!competitors()->txtName(0)->font().bold());
    QCOMPARE(main()->competitorEditor()->competitors(), records);
}

void TestPictureButtons::refusalShowsItsLimitInTheStatusLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("whole"); // the whole message shows, not only its start and end
    QTest::newRow("short name") << u"big.jpg"_s << true;
    QTest::newRow("name of a real picture") << u"HugeLocal.bmp"_s << true;
    QTest::newRow("long name") << u"Marchetti Giulia, portrait 2024.jpg"_s << true;
    // A name of 180 characters is too long for the label, so it must be shortened.
    QTest::newRow("very long name") << QString(180, u'm') + u".jpg"_s << false;
}

void TestPictureButtons::refusalShowsItsLimitInTheStatusLine()
{
    QFETCH(QString, name);
    QFETCH(bool, whole);
    prepareRow(PictureKind::FencerPicture, u"Jones"_s);
    // 1600 x 1200 at 32 bits is 7.3 MB.
    QImage big(1600, 1200, QImage::Format_RGB32);
    big.fill(Qt::darkRed);
    const QString chosen = m_documents + u'/' + name;
    QVERIFY(big.save(chosen, "JPG"));
    const int ownLimit = QImageReader::allocationLimit();
    const auto restoreLimit = qScopeGuard([ownLimit] { QImageReader::setAllocationLimit(ownLimit); });
    // With a 1 MB limit the picture is refused, and its 7.3 MB is shown rounded up as 8 MB.
    QImageReader::setAllocationLimit(1);
    browse(PictureKind::FencerPicture, chosen);

    const QString message =
        u"%1 not loaded: 1600 × 1200 pixels need 8 MB, more than the 1 MB allowed"_s.arg(name);
    const QLabel *status = buttons()->lblStatus();
    QVERIFY(status->isVisible());
    // Every line of the text as drawn lies inside the label.
    const QRect room = status->contentsRect();
    // The label's own alignment and word wrap are used, so the bounding rectangle matches the text
    // as the label draws it.
    const int flags = int(status->alignment()) | (status->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect needed = status->fontMetrics().boundingRect(room, flags, status->text());
    QVERIFY2(room.contains(needed), qPrintable(u"\"%1\" needs %2x%3, has %4x%5"_s.arg(status->text())
                                                   .arg(needed.width())
                                                   .arg(needed.height())
                                                   .arg(room.width())
                                                   .arg(room.height())));
    QVERIFY2(status->text().endsWith(u"more than the 1 MB allowed"_s), qPrintable(status->text()));
    if (whole) {
        QCOMPARE(status->text(), message);
    } else {
        // Shortened in the name: the figures stay whole.
        QVERIFY2(status->text().startsWith(u"mmm"_s) &&
                     status->text().contains(u"1600 × 1200 pixels need 8 MB, more than the 1 MB allowed"_s),
                 qPrintable(status->text()));
        // When the label shows a shortened message, its tooltip carries the full one.
        QCOMPARE(status->toolTip(), message);
    }
}

void TestPictureButtons::browseOfANamedPipeSaysWhy()
{
    prepareRow(PictureKind::FencerPicture, u"Jones"_s);
    const QString chosen = m_documents + u"/camera.jpg"_s;
    // A named pipe under a picture's name: the program says why it refuses it, stores nothing and
    // adds no file to the folder.
    NamedPipe pipe(chosen);
    QVERIFY(pipe.isMade());

    browse(PictureKind::FencerPicture, chosen);
    QCOMPARE(buttons()->lblStatus()->text(), u"camera.jpg not loaded: it is a named pipe, not a file"_s);
    QVERIFY(m_stored.isEmpty());
    QCOMPARE(
        QDir(dataFolder() + u"graphics/pix/Fencer_Images"_s).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestPictureButtons::deleteAsksAndFollowsTheAnswer_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestPictureButtons::deleteAsksAndFollowsTheAnswer()
{
    QFETCH(bool, ok);
    prepareRow(PictureKind::FencerPicture, u"Jones"_s);
    browse(PictureKind::FencerPicture, m_photo);
    const QString saved = dataFolder() + u"graphics/pix/Fencer_Images/JonesMaryAnn.bmp"_s;
    QVERIFY(QFile::exists(saved));
    QVERIFY(buttons()->cmdDeleteFencerPix()->isEnabled());

    QStringList asked;
    // Records the question's title and text, and answers with the current row's choice.
    buttons()->setConfirm([&](const QString &title, const QString &text) {
        asked << title << text;
        return ok;
    });
    QTest::mouseClick(buttons()->cmdDeleteFencerPix(), Qt::LeftButton);
    QCOMPARE(asked, (QStringList{u"Delete Image"_s, u"Delete JonesMaryAnn.bmp?"_s}));
    // After the click, the database list's selection is on row 1.
    QCOMPARE(database()->lvwFencerData()->selectedRow(), 1);
    // The file, the preview and the bold name go only on OK; Delete ends up disabled after either
    // answer.
    QCOMPARE(QFile::exists(saved), !ok);
    QCOMPARE(database()->imgFencer()->hasPicture(), !ok);
    QCOMPARE(competitors()->txtName(0)->font().bold(), !ok);
    QVERIFY(!buttons()->cmdDeleteFencerPix()->isEnabled());
    // Smith's picture is another fencer's and stays.
    QVERIFY(QFile::exists(dataFolder() + u"graphics/pix/Fencer_Images/SmithJohn.jpg"_s));
}

void TestPictureButtons::deleteWithoutAFileAsksNothing()
{
    prepareRow(PictureKind::ClubLogo, u"Club B"_s);
    browse(PictureKind::ClubLogo, m_photo);
    QVERIFY(buttons()->cmdDeleteClubLogo()->isEnabled());
    // The logo goes behind the program's back.
    QVERIFY(QFile::remove(dataFolder() + u"graphics/pix/Club_Logos/CB.bmp"_s));
    QTest::mouseClick(buttons()->cmdDeleteClubLogo(), Qt::LeftButton); // the question would end the test
    // With the file already gone, Delete only disables itself and empties the preview. No question
    // is put, and the club box stays bold.
    QVERIFY(!buttons()->cmdDeleteClubLogo()->isEnabled());
    QVERIFY(!database()->imgClub()->hasPicture());
    QVERIFY(competitors()->txtClub(0)->font().bold());
}

void TestPictureButtons::pictureThatCannotBeShownCanBeDeleted_data()
{
    QTest::addColumn<PictureKind>("kind");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("file"); // in the kind's picture folder
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    // The file describes an 8000 × 6000 picture: 8000 × 6000 × 4 is 192,000,000 bytes, about 183.1
    // MB, shown rounded up as 184 MB. The limit in the message is read from Qt's reader when the
    // table is built.
    QTest::newRow("picture over Qt's allocation limit")
        << PictureKind::FencerPicture << u"Jones"_s << u"JonesMaryAnn.bmp"_s
        << testpictures::bitmapHeadersOnly(8000, 6000)
        << u"8000 × 6000 pixels need 184 MB, more than the %1 MB allowed"_s.arg(
               QImageReader::allocationLimit());
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    // The JPEG is written to memory, and only its first 100 bytes go to the file, so reading fails
    // partway through.
    QBuffer jpeg;
    jpeg.open(QIODevice::WriteOnly);
    photo.save(&jpeg, "JPG");
    QTest::newRow("JPEG cut off in its headers")
        << PictureKind::FencerPicture << u"Jones"_s << u"JonesMaryAnn.jpg"_s << jpeg.data().first(100)
        << u"Unable to read image data"_s;
    // Text under a .gif name; the reasons in these rows are the error strings reported by Qt's
    // image reader.
    QTest::newRow("logo that is no picture")
        << PictureKind::ClubLogo << u"Club B"_s << u"CB.gif"_s << QByteArray("these are words")
        << u"Unsupported image format"_s;
}

void TestPictureButtons::pictureThatCannotBeShownCanBeDeleted()
{
    QFETCH(PictureKind, kind);
    QFETCH(QString, search);
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const bool fencer = kind == PictureKind::FencerPicture;
    const QString path =
        dataFolder() + (fencer ? u"graphics/pix/Fencer_Images/"_s : u"graphics/pix/Club_Logos/"_s) + file;
    // The file is placed directly in the picture folder before any search, so the program can find
    // it only through the look-up.
    QVERIFY(writeBytes(path, bytes));

    // The search finds the file: the preview stays empty, the status line
    // says why, and Delete is on.
    prepareRow(kind, search);
    QVERIFY(!(fencer ? database()->imgFencer() : database()->imgClub())->hasPicture());
    // The status line joins the file name and the reader's reason.
    QCOMPARE(buttons()->lblStatus()->text(), file + u" not loaded: "_s + reason);
    QPushButton *deleteButton = fencer ? buttons()->cmdDeleteFencerPix() : buttons()->cmdDeleteClubLogo();
    QVERIFY(deleteButton->isEnabled());

    QStringList asked;
    buttons()->setConfirm([&](const QString &title, const QString &text) {
        asked << title << text;
        return true;
    });
    QTest::mouseClick(deleteButton, Qt::LeftButton);
    QCOMPARE(asked, (QStringList{u"Delete Image"_s, u"Delete "_s + file + u'?'}));
    QVERIFY(!QFile::exists(path));
    // After the deletion, the status line names the file as deleted.
    QCOMPARE(buttons()->lblStatus()->text(), file + u" deleted"_s);
    QVERIFY(!deleteButton->isEnabled());
    // Only that file went.
    QVERIFY(QFile::exists(dataFolder() + u"graphics/pix/Fencer_Images/SmithJohn.jpg"_s));
}

void TestPictureButtons::deleteWithoutAnEntryOnlyClearsThePicture_data()
{
    QTest::addColumn<PictureKind>("kind");
    QTest::addColumn<QString>("search");
    // An empty box, or a prefix that matches no entry, leaves nothing to look up.
    QTest::newRow("fencer, empty search box") << PictureKind::FencerPicture << QString();
    QTest::newRow("fencer, no name begins so") << PictureKind::FencerPicture << u"Zz"_s;
    QTest::newRow("club, empty search box") << PictureKind::ClubLogo << QString();
    QTest::newRow("club, no club begins so") << PictureKind::ClubLogo << u"Zz"_s;
}

void TestPictureButtons::deleteWithoutAnEntryOnlyClearsThePicture()
{
    QFETCH(PictureKind, kind);
    QFETCH(QString, search);
    const bool fencer = kind == PictureKind::FencerPicture;
    prepareRow(kind, fencer ? u"Jones"_s : u"Club B"_s);
    browse(kind, m_photo);
    const QString saved = dataFolder() + (fencer ? u"graphics/pix/Fencer_Images/JonesMaryAnn.bmp"_s
                                                 : u"graphics/pix/Club_Logos/CB.bmp"_s);
    QVERIFY(QFile::exists(saved));
    QPushButton *deleteButton = fencer ? buttons()->cmdDeleteFencerPix() : buttons()->cmdDeleteClubLogo();
    (fencer ? database()->txtSearchName() : database()->txtSearchClub())->setText(search);
    PreviewBox *preview = fencer ? database()->imgFencer() : database()->imgClub();
    QImage shown(8, 8, QImage::Format_RGB32);
    shown.fill(Qt::blue);
    // The preview is given a picture by hand so that the click has something to clear.
    preview->setImage(shown);
    QVERIFY(deleteButton->isEnabled());

    QTest::mouseClick(deleteButton, Qt::LeftButton); // a question would end the test
    QVERIFY(!preview->hasPicture());
    // Only the preview is cleared: Delete stays enabled, the stored file stays on disk and no
    // question is asked.
    QVERIFY(deleteButton->isEnabled());
    QVERIFY(QFile::exists(saved));
}

void TestPictureButtons::captureStoresTheFrameUnderTheKey_data()
{
    // Uses the same kinds, searches and target files as the browse test.
    browseStoresTheBitmapUnderTheKey_data();
}

void TestPictureButtons::captureStoresTheFrameUnderTheKey()
{
    QFETCH(PictureKind, kind);
    QFETCH(QString, search);
    QFETCH(QString, file);
    const bool fencer = kind == PictureKind::FencerPicture;
    prepareRow(kind, search);

    QTest::mouseClick(fencer ? buttons()->cmdCaptureFencerImage() : buttons()->cmdCaptureClubLogo(),
                      Qt::LeftButton);
    CameraCapture *capture = main()->cameraCapture();
    // The capture is running, and only from here does the fake camera exist.
    QVERIFY(capture->isCapturing());
    QVERIFY(m_camera);
    // Pattern frame 4 is pushed to the capture; Snap takes it and Okay stores it under the row's
    // key.
    QVERIFY(m_camera->deliverPatternFrame(4));
    QTest::mouseClick(capture->frmVCXControl()->cmdSnapPix(), Qt::LeftButton);
    QTest::mouseClick(capture->frmVCXControl()->cmdOkay(), Qt::LeftButton);

    // The frame's size, whatever the capture windows showed.
    const QString saved = dataFolder() + file;
    QVERIFY(testfiles::fileBytes(saved).startsWith("BM"));
    const QImage stored(saved);
    QCOMPARE(stored.size(), QSize(640, 480));
    // Converted to RGB32 so that it compares pixel for pixel with the pattern the fake camera
    // produced.
    QCOMPARE(stored.convertToFormat(QImage::Format_RGB32), FakeCameraSource::patternFrame({640, 480}, 4));
    const PreviewBox *preview = fencer ? database()->imgFencer() : database()->imgClub();
    QCOMPARE(preview->image().size(), QSize(640, 480));
    QCOMPARE(m_stored.size(), 1);
    QCOMPARE(m_stored[0].path, saved);

    // A cancelled capture leaves the stored picture and the box alone.
    const QByteArray before = testfiles::fileBytes(saved);
    QTest::mouseClick(fencer ? buttons()->cmdCaptureFencerImage() : buttons()->cmdCaptureClubLogo(),
                      Qt::LeftButton);
    // Frame 5 is snapped but then cancelled, so nothing new is recorded, the file keeps its bytes
    // and the preview still shows frame 4.
    QVERIFY(m_camera->deliverPatternFrame(5));
    QTest::mouseClick(capture->frmVCXControl()->cmdSnapPix(), Qt::LeftButton);
    QTest::mouseClick(capture->frmVCXControl()->cmdCancel(), Qt::LeftButton);
    QCOMPARE(m_stored.size(), 1);
    QCOMPARE(testfiles::fileBytes(saved), before);
    QCOMPARE(preview->image().convertToFormat(QImage::Format_RGB32), FakeCameraSource::patternFrame({640, 480}, 4));
}

QTEST_MAIN(TestPictureButtons)
#include "tst_picturebuttons.moc"
