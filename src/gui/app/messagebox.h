#pragma once

#include "core/app/screenmetrics.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <vector>

class QEventLoop;
class QLabel;
class QPushButton;

// The program's own two-button message box. It stays on top of every window,
// takes no keyboard input and can answer itself with its first button five
// seconds after a caller arms it. While it waits, every other event of the
// program goes on being handled; a second call made meanwhile shares the
// window and the answer, and the first answer ends both waits.
class MessageBoxWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageBoxWindow)

public:
    static constexpr int kWaiting = -1;
    static constexpr int kFirstButton = 1;
    static constexpr int kSecondButton = 2;
    static constexpr int kBringToFrontMs = 250;
    static constexpr int kAutoOkMs = 5000;

    explicit MessageBoxWindow(const ScreenMetrics &metrics, QWidget *parent = nullptr);
    ~MessageBoxWindow() override;

    // Returns 1 for the first button or the automatic answer, 2 for the second
    // button or when the window is closed. An empty title, first or second
    // caption becomes the program's title, "Ok" or "Cancel"; a caption of a
    // single blank hides its button.
    int showMessageBox(const QString &prompt, const QString &firstCaption, const QString &secondCaption,
                       const QString &title);

    // Places the window where it leaves `area` (in screen coordinates)
    // uncovered, instead of in the middle; `frame` is what the window
    // manager adds around a window's client area.
    void keepClearOf(const QRect &area, QSize frame);

    // Makes the next (or current) wait answer itself with the first button.
    // A click does not disarm it: it still fires once at its time.
    void armAutoOk() { m_autoOkTimer.start(); }
    bool isAutoOkArmed() const { return m_autoOkTimer.isActive(); }

    int messageResult() const { return m_result; }
    bool isBringingToFront() const { return m_bringToFrontTimer.isActive(); }

    QLabel *messageLabel() const { return m_label; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

    void okButtonClick();
    void cancelButtonClick();
    void bringToFrontTick();
    void autoOkTick();

Q_SIGNALS:
    // Emitted once the window shows its question and waits for the answer.
    void waitStarted();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void answer(int result);
    void placeOnScreen();

    const ScreenMetrics m_metrics;
    QLabel *m_label = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QTimer m_bringToFrontTimer;
    QTimer m_autoOkTimer;
    int m_result = kWaiting;
    bool m_placed = false;
    std::vector<QEventLoop *> m_waits;
};
