#pragma once

#include "core/sound/controller.h"
#include "core/sound/soundtypes.h"

#include <QWidget>

#include <array>

struct AppContext;
class QComboBox;
class QLabel;
class QPushButton;
class SoundEngine;

// "Sound Configuration": the wav file of every sound type, a Play button for
// each, the default volume, and saving all of it to "sounds.kub". The window
// shows and edits the program's sound engine; it is loaded hidden at start-up
// and stays loaded for the whole run, as the window that receives the game
// controllers' events.
class SoundConfigWindow final : public QWidget, public ControllerEventWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SoundConfigWindow)

public:
    // The engine must outlive the window.
    SoundConfigWindow(AppContext &context, SoundEngine &sound, QWidget *parent = nullptr);
    ~SoundConfigWindow() override;

    // The window's load: opens the attached game controllers with this
    // window as their event window, starts watching them, and fills the
    // volume list.
    void formLoad();

    bool isInFront() const override { return isActiveWindow(); }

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
    SoundEngine &m_sound;

    std::array<QComboBox *, kSoundTypeCount> m_soundCombos{};
    std::array<QPushButton *, kSoundTypeCount> m_playButtons{};
    QComboBox *m_cboDefaultVolume = nullptr;
    QPushButton *m_cmdSoundSave = nullptr;
    QPushButton *m_cmdSoundDone = nullptr;
    bool m_placed = false;
};
