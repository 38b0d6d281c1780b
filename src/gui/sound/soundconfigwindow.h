#pragma once

#include "core/sound/controller.h"
#include "core/sound/soundbank.h"
#include "core/sound/soundtypes.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

struct AppContext;
class ControllerList;
class ControllerPump;
class ControllerSource;
class QComboBox;
class QLabel;
class QPushButton;

// "Sound Configuration": the wav file of every sound type, a Play button for
// each, the default volume, and saving all of it to "sounds.kub". The window
// is loaded hidden at start-up and owns the sound output for the whole run.
class SoundConfigWindow final : public QWidget, public ControllerEventWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SoundConfigWindow)

public:
    using OpenSoundDevice = std::function<std::unique_ptr<SoundDevice>(QString *error)>;

    explicit SoundConfigWindow(AppContext &context, QWidget *parent = nullptr);
    ~SoundConfigWindow() override;

    // The window's load: opens the attached game controllers (when a source
    // is given; it must outlive the window) and sets up the sound output.
    // False, with the reason, when there is no sound output; the program
    // cannot run without it.
    bool formLoad(ControllerSource *controllers, const OpenSoundDevice &openSoundDevice, QString *error);

    ControllerList *controllerList() const { return m_controllerList; }
    bool isInFront() const override { return isActiveWindow(); }

    // Only valid after a successful load.
    SoundBank &soundBank() { return *m_bank; }

    // Start-up: the wav files offered in every type's list, each type's
    // configured file selected (letter case ignored), and the volume level.
    void fillWavLists(const QStringList &wavFiles);
    void selectTypeFiles();
    void setVolumeText(const QString &text);
    QString volumeText() const;

    QComboBox *soundCombo(int type) const { return m_soundCombos[static_cast<std::size_t>(type)]; }
    QPushButton *playButton(int type) const { return m_playButtons[static_cast<std::size_t>(type)]; }
    QComboBox *cboDefaultVolume() const { return m_cboDefaultVolume; }
    QPushButton *cmdSoundSave() const { return m_cmdSoundSave; }
    QPushButton *cmdSoundDone() const { return m_cmdSoundDone; }

    void playClick(int type);
    void soundComboClick(int type);
    // False, with the reason, when "sounds.kub" could not be written.
    bool soundSaveClick(QString *error = nullptr);
    void soundDoneClick();
    // Every time the window becomes active: "Done" takes the focus and the
    // pointer moves onto it, so closing again is one click.
    void formActivate();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int volumeLevel() const;

    AppContext &m_context;
    std::unique_ptr<SoundDevice> m_device;
    std::unique_ptr<SoundSlots> m_slots;
    std::unique_ptr<SoundBank> m_bank;
    ControllerList *m_controllerList = nullptr;
    ControllerPump *m_controllerPump = nullptr;

    std::array<QComboBox *, kSoundTypeCount> m_soundCombos{};
    std::array<QPushButton *, kSoundTypeCount> m_playButtons{};
    QComboBox *m_cboDefaultVolume = nullptr;
    QPushButton *m_cmdSoundSave = nullptr;
    QPushButton *m_cmdSoundDone = nullptr;
    bool m_placed = false;
};
