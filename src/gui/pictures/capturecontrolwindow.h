#pragma once

#include <QWidget>

struct ScreenMetrics;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// "Capture Image": the camera list, the video sizes, the flip boxes and the
// buttons of a camera capture. The capture itself (CameraCapture) drives it;
// the window only says when it becomes active and when the user closes it
// through its frame.
class CaptureControlWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CaptureControlWindow)

public:
    static constexpr int kWidthTwips = 5325;
    static constexpr int kHeightTwips = 2100;

    CaptureControlWindow(const ScreenMetrics &metrics, QWidget *parent);

    QComboBox *cams() const { return m_cams; }
    QComboBox *vidsize() const { return m_vidsize; }
    QPushButton *command6() const { return m_command6; }
    QPushButton *cmdSnapPix() const { return m_cmdSnapPix; }
    QPushButton *cmdOkay() const { return m_cmdOkay; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }
    QCheckBox *chkFlipV() const { return m_chkFlipV; }
    QCheckBox *chkFlipH() const { return m_chkFlipH; }

Q_SIGNALS:
    void activated();
    // The user closed the window through its frame; the window is hidden.
    void closedByFrame();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QComboBox *m_cams = nullptr;
    QComboBox *m_vidsize = nullptr;
    QPushButton *m_command6 = nullptr;
    QPushButton *m_cmdSnapPix = nullptr;
    QPushButton *m_cmdOkay = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    QCheckBox *m_chkFlipV = nullptr;
    QCheckBox *m_chkFlipH = nullptr;
};
