/*
 * Builds and drives the fixed-size sound configuration dialog: for each sound type a caption, a
 * file combo and a Play button, plus a default-volume box and Save and Done buttons. Choosing a
 * file loads it into the engine's sound bank at the current volume, and Save writes the bank's
 * files and the volume text to the sounds file atomically. formLoad must run after construction to
 * open and start the game controllers, which the destructor stops again. Closing only hides the
 * window, and each activation puts the focus and the pointer on Done.
 */
#include "soundconfigwindow.h"

#include "core/app/filelookup.h"
#include "core/app/appcontext.h"
#include "core/app/settingsfiles.h"
#include "core/sound/controllerlist.h"
#include "core/sound/controllerpump.h"
#include "core/sound/soundengine.h"
#include "gui/app/screen.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Row type starts at 600 + 420 * type twips, so type 0 starts at 600 and type 2 at 1440.
constexpr int kRowStepTwips = 420;
// formLoad lists the levels 0 through 10, eleven items in all.
constexpr int kMaxVolumeItem = 10;

} // namespace

SoundConfigWindow::SoundConfigWindow(AppContext &context, SoundEngine &sound, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_context(context), m_sound(sound)
{
    const ScreenMetrics &metrics = m_context.metrics;
    setWindowTitle(u"Sound Configuration"_s);
    // The design size in twips, converted per axis by the screen metrics.
    setFixedSize(metrics.toPixelsX(7530), metrics.toPixelsY(6195));

    auto *title = new QLabel(u"Sound, Repeater, and Defaults Configuration Editor"_s, this);
    placeInTwips(title, metrics, 180, 180, 7155, 315);

    for (int type = 0; type < kSoundTypeCount; ++type) {
        const int rowTop = 600 + kRowStepTwips * type;
        auto *caption = new QLabel(QString::fromUtf16(kSoundTypes[type].caption), this);
        placeInTwips(caption, metrics, 180, rowTop + 60, 1875, 255);

        auto *combo = new QComboBox(this);
        placeInTwips(combo, metrics, 2160, rowTop, 1935, 315);
        // type is captured by value, so each row's combo and button report their own index.
        connect(combo, &QComboBox::activated, this, [this, type] { soundComboClick(type); });
        m_soundCombos[type] = combo;

        auto *play = new QPushButton(u"Play"_s, this);
        placeInTwips(play, metrics, 4320, rowTop + 60, 735, 315);
        connect(play, &QPushButton::clicked, this, [this, type] { playClick(type); });
        m_playButtons[type] = play;
    }

    auto *frame = new QGroupBox(this);
    placeInTwips(frame, metrics, 5160, 540, 2175, 915);
    auto *volumeLabel = new QLabel(u"Default Volume"_s, frame);
    volumeLabel->setWordWrap(true);
    placeInTwips(volumeLabel, metrics, 120, 120, 855, 495);
    m_cboDefaultVolume = new QComboBox(frame);
    // Editable, so any text can be typed; volumeLevel falls back to the default level for text
    // that holds no number.
    m_cboDefaultVolume->setEditable(true);
    placeInTwips(m_cboDefaultVolume, metrics, 1200, 120, 645, 315);

    m_cmdSoundSave = new QPushButton(u"Save All As Defaults"_s, this);
    placeInTwips(m_cmdSoundSave, metrics, 5160, 4560, 2175, 675);
    connect(m_cmdSoundSave, &QPushButton::clicked, this, [this] {
        QString error;
        // The reason filled in by soundSaveClick is shown only when writing fails.
        if (!soundSaveClick(&error))
            QMessageBox::warning(this, windowTitle(),
                                 u"The sound settings could not be saved:\n%1"_s.arg(error));
    });

    m_cmdSoundDone = new QPushButton(u"Done"_s, this);
    m_cmdSoundDone->setDefault(true);
    placeInTwips(m_cmdSoundDone, metrics, 5160, 5340, 2175, 675);
    connect(m_cmdSoundDone, &QPushButton::clicked, this, &SoundConfigWindow::soundDoneClick);
}

SoundConfigWindow::~SoundConfigWindow()
{
    // The controllers report to this window: they stop with it.
    if (ControllerPump *pump = m_sound.controllerPump())
        pump->stop();
    if (ControllerList *list = m_sound.controllerList())
        list->terminate();
}

void SoundConfigWindow::formLoad()
{
    QCoreApplication::processEvents();

    // The controllers are watched for the whole run, though nothing in the
    // program acts on their input yet.
    if (ControllerList *list = m_sound.controllerList()) {
        list->initialize(this, false);
        m_sound.controllerPump()->start();
    }

    // Appends the texts "0" to "10" to the list.
    for (int item = 0; item <= kMaxVolumeItem; ++item)
        m_cboDefaultVolume->addItem(QString::number(item));
}

void SoundConfigWindow::fillWavLists(const QStringList &wavFiles)
{
    for (QComboBox *combo : m_soundCombos) {
        combo->clear();
        combo->addItems(wavFiles);
        // No entry stays selected after refilling; selectTypeFiles then picks each type's
        // configured file.
        combo->setCurrentIndex(-1);
    }
}

void SoundConfigWindow::selectTypeFiles()
{
    for (int type = 0; type < kSoundTypeCount; ++type) {
        QComboBox *combo = soundCombo(type);
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i)
            entries.append(combo->itemText(i));
        // The combo's texts are copied into a list so findWavFile can search them for the file the
        // bank holds for this type.
        combo->setCurrentIndex(findWavFile(entries, m_sound.bank().files()[type]));
    }
}

void SoundConfigWindow::setVolumeText(const QString &text)
{
    // setEditText changes only the shown text; no item is added to the list.
    m_cboDefaultVolume->setEditText(text);
}

QString SoundConfigWindow::volumeText() const
{
    return m_cboDefaultVolume->currentText();
}

int SoundConfigWindow::volumeLevel() const
{
    // A box holding no number gives the default level.
    return volumeLevelFromText(volumeText()).value_or(kDefaultVolumeLevel);
}

void SoundConfigWindow::playClick(int type)
{
    m_sound.bank().playSound(type);
    // Focus goes back to Done, the default button, so Enter closes the window after a sound is
    // played.
    m_cmdSoundDone->setFocus();
}

void SoundConfigWindow::soundComboClick(int type)
{
    const QString file = soundCombo(type)->currentText();
    // An empty text, as with no selection, loads nothing.
    if (file.isEmpty())
        return;
    m_sound.bank().loadTypeFile(type, m_context.folders.soundFolder, file);
    // The newly loaded sound gets the volume currently in the box, parsed by volumeLevel.
    m_sound.bank().setSoundVolume(type, volumeLevel());
}

bool SoundConfigWindow::soundSaveClick(QString *error)
{
    // The sounds file is found in the sound folder ignoring letter case, and the raw volume text
    // is saved, not the parsed level.
    const bool saved = writeFileAtomically(pathIgnoringCase(m_context.folders.soundFolder, kSoundsFileName),
                                           writeSoundSettings(m_sound.bank().files(), volumeText()), error);
    m_cmdSoundDone->setFocus();
    return saved;
}

void SoundConfigWindow::soundDoneClick()
{
    hide();
}

void SoundConfigWindow::formActivate()
{
    m_cmdSoundDone->setFocus();
    const QPoint topLeft = m_cmdSoundDone->mapToGlobal(QPoint(0, 0));
    // mapToGlobal gives Done's top-left on the screen; adding half its width and height puts the
    // pointer at its centre.
    QCursor::setPos(topLeft.x() + m_cmdSoundDone->width() / 2, topLeft.y() + m_cmdSoundDone->height() / 2);
}

void SoundConfigWindow::showEvent(QShowEvent *event)
{
    // Centred only on the first showing; later showings keep wherever the window was left.
    if (!m_placed) {
        m_placed = true;
        centreOnScreen(this);
    }
    QWidget::showEvent(event);
}

void SoundConfigWindow::closeEvent(QCloseEvent *event)
{
    // The window holds the sound output for the whole run: closing only hides it.
    event->ignore();
    hide();
}

void SoundConfigWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // ActivationChange comes both when the window gains and when it loses activation; only gaining
    // it calls formActivate.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        formActivate();
}
