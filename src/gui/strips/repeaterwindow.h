#pragma once

#include "core/strips/repeaterstate.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

struct AppContext;
class QGroupBox;
class QPushButton;
class QSlider;
class RepeaterShapeWidget;
class SoundBank;
class StretchedPicture;

// The repeater window of one strip slot: a copy of that strip's scoreboard.
// It draws its RepeaterState and forwards the few things a user can do
// (volume slider, sound configuration button). Its owner creates it hidden
// and shows or hides it; closing it through its frame only hides it.
class RepeaterWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RepeaterWindow)

public:
    // The context's pictures must be built; state, context and bank must
    // outlive the window.
    RepeaterWindow(RepeaterState &state, const AppContext &context, SoundBank &bank,
                   std::function<void()> showSoundConfiguration, QWidget *parent = nullptr);

    RepeaterState &state() const { return m_state; }

    // Draws the whole state now. State changes draw on their own: a shown
    // window within a frame, a hidden one when it is shown.
    void refresh();
    bool isRefreshPending() const { return m_stale; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void stateChanged();
    void redrawAll();
    void showPicture(StretchedPicture *target, RepeaterPicture which, std::optional<RepeaterPicture> &shown);
    QImage image(RepeaterPicture which) const;

    RepeaterState &m_state;
    const AppContext &m_context;
    SoundBank &m_bank;
    std::function<void()> m_showSoundConfiguration;

    std::array<QWidget *, kRepeaterLabelCount> m_labels{};
    std::array<RepeaterShapeWidget *, kRepeaterShapeCount> m_shapes{};
    StretchedPicture *m_imgTouchLeft = nullptr;
    StretchedPicture *m_imgTouchRight = nullptr;
    StretchedPicture *m_imgSpeaker = nullptr;
    QGroupBox *m_frmFormat = nullptr;
    QGroupBox *m_frmTeamRound = nullptr;
    QGroupBox *m_frmSounds = nullptr;
    QPushButton *m_cmdWeaponSelect = nullptr;
    QSlider *m_sldSoundVolume = nullptr;
    QTimer m_refreshTimer;
    bool m_stale = false; // the state changed since it was last drawn
    bool m_watchingExposure = false;

    // The texts as last drawn; none before the first drawing.
    std::optional<std::array<RepeaterText, kRepeaterLabelCount>> m_drawnLabels;
    // What the pictures show now, so an unchanged one is not redrawn.
    std::optional<RepeaterPicture> m_shownLeftLight;
    std::optional<RepeaterPicture> m_shownRightLight;
    std::optional<RepeaterPicture> m_shownSpeaker;
    std::optional<RepeaterPicture> m_shownWeapon;
};
