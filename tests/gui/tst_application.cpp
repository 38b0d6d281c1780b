/*
 * Drives the whole Application through start-up and shutdown against a documents folder that is
 * rebuilt for each test. The platform pieces are a real OpenAL sound device and epoll strip
 * sockets, with a FakeMixer and a screen saver that only records requests. init fills the
 * PlatformServices factories, which store the mixer and its speaker mute control and the screen
 * saver's requests in the test's own fields, and it gives the Application an end callback that
 * counts its calls. Each test calls main() and then checks windows, settings files, sounds,
 * pictures or strip listening. cleanup destroys the Application before it deletes the documents
 * folder.
 */
#include "core/sound/soundbank.h"
#include "gui/app/application.h"
#include "gui/app/framewindow.h"
#include "gui/app/mainwindow.h"
#include "gui/sound/soundconfigwindow.h"
#include "platform/epollstripsockets.h"
#include "platform/openalsounddevice.h"
#include "support/fakemixer.h"

#include "core/strips/doublestripreceiver.h"
#include "core/strips/stripmonitor.h"
#include "gui/strips/stripgridview.h"
#include "support/filebytes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

// Notes what the program asks of the screen saver.
class RecordingScreenSaver final : public ScreenSaver
{
public:
    // Keeps a reference, so the list it is given must outlive this object; the test's m_inhibits
    // does, because it is a member of the test object.
    explicit RecordingScreenSaver(QStringList &inhibits) : m_inhibits(inhibits) {}
    void inhibit(const QString &applicationName, const QString &reason) override
    {
        // Each request is stored as one entry in the form "name: reason".
        m_inhibits.append(applicationName + u": " + reason);
    }

private:
    QStringList &m_inhibits;
};

// Each test function runs between init and cleanup, so every test gets a new Application and a new
// data tree.
class TestApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startsWithDesignValuesWithoutSettingsFiles();
    void defaultsFileRoundTripsThroughShutdown_data();
    void defaultsFileRoundTripsThroughShutdown();
    void readsSettingsFilesAtStartUp_data();
    void readsSettingsFilesAtStartUp();
    void useBoxNeedsAnEnteredCountry_data();
    void useBoxNeedsAnEnteredCountry();
    void shutdownRunsOnce();
    void startUpUnmutesTheSpeakers();
    void startUpSweepsLeftoversOfCutSaves();
    void startUpKeepsTheScreenSaverAway();
    void noSoundOutputEndsTheStartUp();

private:
    // The data folder the Application is expected to use, under the documents location, with a
    // trailing slash so file names can be appended directly.
    QString dataFolder() const { return m_documents + u"/CorvData/"; }
    void writeFile(const QString &path, const QByteArray &bytes);
    QByteArray readFile(const QString &path);

    QString m_documents;
    std::unique_ptr<Application> m_app;
    // Points into the mixer that the systemMixer factory hands to the Application, which owns it.
    // It stays null until the Application asks for a mixer.
    FakeMixer *m_mixer = nullptr;
    MixerControl m_speakerMute{};
    // How many times the Application's end callback ran; shutdown must bring it to exactly 1.
    int m_endCalls = 0;
    QStringList m_inhibits;
};

void TestApplication::init()
{
    m_documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // cleanup deletes this folder recursively, so the test stops here unless the documents
    // location lies under HOME.
    QVERIFY(m_documents.startsWith(qEnvironmentVariable("HOME")));
    QVERIFY(testfiles::makeDataTree(m_documents));
    m_endCalls = 0;
    PlatformServices services;
    // The sound output is a real device; when it cannot be opened, main fails, as
    // noSoundOutputEndsTheStartUp shows with a factory that gives none.
    services.openSoundDevice = [](QString *error) -> std::unique_ptr<SoundDevice> {
        return OpenAlSoundDevice::open(error);
    };
    // Besides Mute, the factory adds a Volume control on the same line. Only the Mute control is
    // kept, so startUpUnmutesTheSpeakers can match the one write by its id.
    services.systemMixer = [this] {
        auto mixer = std::make_unique<FakeMixer>();
        m_speakerMute = mixer->addControl(MixerLine::Speakers, MixerControlKind::Mute, 0, 1);
        mixer->addControl(MixerLine::Speakers, MixerControlKind::Volume, 0, 65535);
        m_mixer = mixer.get();
        return mixer;
    };
    services.stripSockets = [] {
        return std::make_unique<EpollStripSockets>();
    };
    m_inhibits.clear();
    services.screenSaver = [this] {
        return std::make_unique<RecordingScreenSaver>(m_inhibits);
    };
    // The end callback ignores its exit code here and only counts its calls.
    m_app = std::make_unique<Application>(std::move(services), [this](int) { ++m_endCalls; });
}

void TestApplication::cleanup()
{
    // The Application is destroyed first; then the whole documents tree goes, so the next init
    // starts from what makeDataTree lays down.
    m_app.reset();
    QDir(m_documents).removeRecursively();
}

void TestApplication::writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A failed QVERIFY or QCOMPARE here returns only from this helper, but the failure is still
    // recorded against the running test.
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray TestApplication::readFile(const QString &path)
{
    QFile file(path);
    // An absent file reads as "<missing>", so it can never compare equal to expected contents,
    // including empty ones.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void TestApplication::startsWithDesignValuesWithoutSettingsFiles()
{
    QVERIFY(m_app->main());
    FrameWindow *frame = m_app->frameWindow();
    MainWindow *main = m_app->mainWindow();
    QVERIFY(frame && main);
    QVERIFY(frame->isVisible());
    QVERIFY(main->isVisible());
    // Both windows carry the program title.
    QCOMPARE(frame->windowTitle(), u"Strip Monitor"_s);
    QCOMPARE(main->windowTitle(), u"Strip Monitor"_s);
    // The main window sits inside the frame's own subwindow.
    QCOMPARE(frame->mainWindowFrame()->widget(), main);

    QCOMPARE(m_app->context().folders.dataFolder, dataFolder());
    QVERIFY(m_app->context().customStripNames.isEmpty());
    // With no sounds file, the sound bank holds the default files and the volume box shows 7.
    QCOMPARE(m_app->soundBank().files(), defaultSoundTypeFiles());
    QCOMPARE(m_app->soundConfigWindow()->volumeText(), u"7"_s);
    QVERIFY(m_app->context().pictures.has_value());

    QCOMPARE(main->txtDefaultCountry()->text(), u"Default Country"_s);
    QCOMPARE(main->chkUseDC()->checkState(), Qt::Unchecked);

    // The strip grid listens: slots 1..72 and the double-strip port 50110 + 2.
    QVERIFY(m_app->stripMonitor()->isListening(1));
    // The boundary: slot 72 listens and slot 73 does not.
    QVERIFY(m_app->stripMonitor()->isListening(72));
    QVERIFY(!m_app->stripMonitor()->isListening(73));
    QCOMPARE(m_app->stripMonitor()->selectListItems().size(), 63 + 504);
    QCOMPARE(main->stripGrid()->currentTab(), 1);
    QComboBox *port = main->stripGrid()->cboDsPort();
    QCOMPARE(port->currentText(), u"50110"_s);
    // The port box shows 50110 and the receiver listens 2 higher. Typing 50113 moves it to 50115,
    // while 50099 leaves it at 50115.
    QCOMPARE(m_app->doubleStripReceiver()->listeningPort(), 50112);
    port->setEditText(u"50113"_s);
    QCOMPARE(m_app->doubleStripReceiver()->listeningPort(), 50115);
    port->setEditText(u"50099"_s);
    QCOMPARE(m_app->doubleStripReceiver()->listeningPort(), 50115);
}

// Each row gives the defaults file before start-up, which window is closed, and the exact bytes
// written at shutdown. An empty country with the box ticked, a missing second line, or a second
// line that is not a number all end with the box written as 0.
void TestApplication::defaultsFileRoundTripsThroughShutdown_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("closeFrame");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("France ticked, main window closed")
        << QByteArray("France\r\n1\r\n") << false << QByteArray("France\r\n1\r\n");
    QTest::newRow("France ticked, frame closed")
        << QByteArray("France\r\n1\r\n") << true << QByteArray("France\r\n1\r\n");
    QTest::newRow("no file: design values written")
        << QByteArray() << false << QByteArray("Default Country\r\n0\r\n");
    QTest::newRow("tick without country taken back")
        << QByteArray("\r\n1\r\n") << false << QByteArray("Default Country\r\n0\r\n");
    QTest::newRow("short file") << QByteArray("Italy") << true << QByteArray("Italy\r\n0\r\n");
    QTest::newRow("check not a number")
        << QByteArray("Italy\r\nx\r\n") << true << QByteArray("Italy\r\n0\r\n");
}

void TestApplication::defaultsFileRoundTripsThroughShutdown()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, closeFrame);
    QFETCH(QByteArray, after);

    const QString path = dataFolder() + u"defaults.kub";
    if (!before.isEmpty())
        writeFile(path, before);

    // Closing either the frame or the main window's subwindow must end the program: one end call,
    // and the Application marked as quitting.
    m_app->main();
    if (closeFrame)
        m_app->frameWindow()->close();
    else
        m_app->frameWindow()->mainWindowFrame()->close();

    QCOMPARE(m_endCalls, 1);
    QVERIFY(m_app->isQuitting());
    QCOMPARE(readFile(path), after);
}

void TestApplication::readsSettingsFilesAtStartUp_data()
{
    QTest::addColumn<QString>("stripNamesFile");
    QTest::addColumn<QString>("soundsFile");
    QTest::addColumn<QString>("pictureFile");
    // Each row names the strip names file, the sounds file and the touch-left picture as they are
    // written to disk.
    QTest::newRow("as named") << u"StripNames.kub"_s << u"sounds.kub"_s << u"tch_lt.bmp"_s;
    // Copied from a Windows PC, where letter case does not matter.
    QTest::newRow("other letter case") << u"STRIPNAMES.KUB"_s << u"Sounds.Kub"_s << u"TCH_LT.BMP"_s;
}

void TestApplication::readsSettingsFilesAtStartUp()
{
    QFETCH(QString, stripNamesFile);
    QFETCH(QString, soundsFile);
    QFETCH(QString, pictureFile);
    // The quoted first name holds a comma and must still come back as a single name.
    writeFile(dataFolder() + stripNamesFile, "\"Finals, Hall B\"\r\nBlue\r\n");
    // The sounds file's first entry replaces sound file 0, and its "3" becomes the volume. Sound
    // file 1 keeps its default, buzz1.wav.
    writeFile(dataFolder() + u"sounds/" + soundsFile, "\"intro.wav\"\r\n\"3\"\r\n");
    // A 150 by 120 picture filled with red; pixel (75, 60) is near its middle.
    QImage red(150, 120, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(dataFolder() + u"graphics/" + pictureFile, "BMP"));

    m_app->main();
    const AppContext &context = m_app->context();
    QCOMPARE(context.customStripNames, (QStringList{u"Finals, Hall B"_s, u"Blue"_s}));
    QCOMPARE(m_app->soundBank().files()[0], u"intro.wav"_s);
    QCOMPARE(m_app->soundBank().files()[1], u"buzz1.wav"_s);
    QCOMPARE(m_app->soundConfigWindow()->volumeText(), u"3"_s);
    const QImage &left = context.pictures->picture(PictureResources::Picture::TouchLeft);
    QCOMPARE(left.pixelColor(75, 60), QColor(Qt::red));
    // Only the left touch picture is replaced; the right one keeps a picture that is not red at
    // that point.
    QVERIFY(context.pictures->picture(PictureResources::Picture::TouchRight).pixelColor(75, 60) !=
            QColor(Qt::red));
}

void TestApplication::useBoxNeedsAnEnteredCountry_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<Qt::CheckState>("after");
    // Clicking the box ticks it only when the country box holds something other than the design
    // text "Default Country" or nothing.
    QTest::newRow("design text") << u"Default Country"_s << Qt::Unchecked;
    QTest::newRow("empty") << u""_s << Qt::Unchecked;
    QTest::newRow("entered") << u"France"_s << Qt::Checked;
}

void TestApplication::useBoxNeedsAnEnteredCountry()
{
    QFETCH(QString, country);
    QFETCH(Qt::CheckState, after);
    m_app->main();
    MainWindow *main = m_app->mainWindow();
    main->txtDefaultCountry()->setText(country);
    QTest::mouseClick(main->chkUseDC(), Qt::LeftButton);
    QCOMPARE(main->chkUseDC()->checkState(), after);
}

void TestApplication::shutdownRunsOnce()
{
    m_app->main();
    // A second quitApplication must not run the end callback again.
    m_app->quitApplication();
    m_app->quitApplication();
    QCOMPARE(m_endCalls, 1);
}

void TestApplication::startUpUnmutesTheSpeakers()
{
    QVERIFY(m_app->main());
    QVERIFY(m_mixer);
    // Device 0 is opened, and the only write sets the speaker mute control to 0.
    QCOMPARE(m_mixer->openedDevices, QList<int>{0});
    QCOMPARE(m_mixer->writes, (QList<FakeMixer::Write>{{m_speakerMute.id, 0}}));
    // Nothing mutes them again at the end.
    m_app->quitApplication();
    QCOMPARE(m_mixer->writes.size(), 1);
}

void TestApplication::startUpSweepsLeftoversOfCutSaves()
{
    // Left by saves killed in an earlier run, copies of the user's, and one
    // a save running right now is writing.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Files with a "~" name and an ".smtmp-" suffix that were modified an hour ago go, including
    // one in Lists. The copies named ".copy01" and ".backup" stay, and so does the temporary file
    // dated an hour ahead.
    const QList<std::pair<QString, QDateTime>> files = {
        {dataFolder() + u"~fencers.csv.smtmp-ab3xy9"_s, now.addSecs(-3600)},
        {dataFolder() + u"~clubs.csv.smtmp-qwerty"_s, now.addSecs(-3600)},
        {dataFolder() + u"Lists/~Pool A.kpx.smtmp-ab12cd"_s, now.addSecs(-3600)},
        {dataFolder() + u"fencers.csv.copy01"_s, now.addSecs(-3600)},
        {dataFolder() + u"graphics/pix/Fencer_Images/~Smith.jpg.backup"_s, now.addSecs(-3600)},
        {dataFolder() + u"~clubs.csv.smtmp-nownow"_s, now.addSecs(3600)},
    };
    for (const auto &[path, modified] : files) {
        writeFile(path, "Last Name,First Name,Middle Name,Club Name,Club Abrev,Country\r\n");
        QVERIFY(testfiles::setModified(path, modified));
    }

    QVERIFY(m_app->main());
    QVERIFY(!QFileInfo::exists(files[0].first));
    QVERIFY(!QFileInfo::exists(files[1].first));
    QVERIFY(!QFileInfo::exists(files[2].first));
    QVERIFY(QFileInfo::exists(files[3].first));
    QVERIFY(QFileInfo::exists(files[4].first));
    QVERIFY(QFileInfo::exists(files[5].first));
}

void TestApplication::startUpKeepsTheScreenSaverAway()
{
    QVERIFY(m_app->main());
    // Start-up asks the screen saver exactly once, with a non-empty request.
    QCOMPARE(m_inhibits.size(), 1);
    QVERIFY(!m_inhibits.first().isEmpty());
}

void TestApplication::noSoundOutputEndsTheStartUp()
{
    // Only openSoundDevice is set, and it fails. main returns false, and the end callback gets
    // exit code 1 before the sound window or the main window exists.
    PlatformServices services;
    services.openSoundDevice = [](QString *error) -> std::unique_ptr<SoundDevice> {
        *error = u"no device"_s;
        return nullptr;
    };
    QList<int> exitCodes;
    Application app(std::move(services), [&exitCodes](int exitCode) { exitCodes.append(exitCode); });
    QVERIFY(!app.main());
    QCOMPARE(exitCodes, QList<int>{1});
    QVERIFY(app.isQuitting());
    QCOMPARE(app.soundConfigWindow(), nullptr);
    QCOMPARE(app.mainWindow(), nullptr);
}

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
