/*
 * Shows a two-button question at a fixed twip size and runs one nested event loop for each caller
 * until answer() stores a result and quits every loop listed in m_waits. Button clicks, the
 * auto-OK timer, closing through the frame and destruction all end in answer(). The bring-to-front
 * timer keeps raising the window while a wait runs, and answer() stops it. An event filter on the
 * window and both buttons swallows keys and marks the focused button in bold. Placement happens
 * once: centred on the first show, unless keepClearOf placed the window earlier.
 */
#include "messagebox.h"

#include "core/app/apptitle.h"
#include "screen.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The button texts are compared with this after empty captions have become "Ok" or "Cancel", so
// only a caption that is exactly one blank hides its button.
const QString kHiddenCaption = u" "_s;

} // namespace

MessageBoxWindow::MessageBoxWindow(const ScreenMetrics &metrics, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_metrics(metrics)
{
    setWindowTitle(u"Message Box"_s);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(m_metrics.toPixelsX(4125), m_metrics.toPixelsY(1485));

    m_label = new QLabel(this);
    m_label->setFont(arialFont(14.25, true));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    placeInTwips(m_label, m_metrics, 60, 0, 4035, 1035);

    m_okButton = new QPushButton(u"OK"_s, this);
    m_okButton->setFont(arialFont(9.75, false));
    placeInTwips(m_okButton, m_metrics, 780, 1080, 1215, 375);

    m_cancelButton = new QPushButton(u"Cancel"_s, this);
    m_cancelButton->setFont(arialFont(9.75, false));
    placeInTwips(m_cancelButton, m_metrics, 2160, 1080, 1215, 375);

    // Key events go to the focused button, not to its parent, so the filter has to sit on each
    // button as well as on the window.
    for (QObject *object : {static_cast<QObject *>(this), static_cast<QObject *>(m_okButton),
                            static_cast<QObject *>(m_cancelButton)})
        object->installEventFilter(this);

    connect(m_okButton, &QPushButton::clicked, this, &MessageBoxWindow::okButtonClick);
    connect(m_cancelButton, &QPushButton::clicked, this, &MessageBoxWindow::cancelButtonClick);

    m_bringToFrontTimer.setInterval(kBringToFrontMs);
    connect(&m_bringToFrontTimer, &QTimer::timeout, this, &MessageBoxWindow::bringToFrontTick);

    m_autoOkTimer.setInterval(kAutoOkMs);
    connect(&m_autoOkTimer, &QTimer::timeout, this, &MessageBoxWindow::autoOkTick);
}

MessageBoxWindow::~MessageBoxWindow()
{
    // A wait still running ends with the answer of a destroyed window.
    answer(kSecondButton);
}

int MessageBoxWindow::showMessageBox(const QString &prompt, const QString &firstCaption,
                                     const QString &secondCaption, const QString &title)
{
    // placeOnScreen centres only on its first call, so a window that keepClearOf or the user moved
    // stays where it is on later calls.
    placeOnScreen();
    show();
    raise();
    m_bringToFrontTimer.start();

    m_label->setText(prompt);
    setWindowTitle(title.isEmpty() ? QString::fromUtf16(kProgramTitle) : title);
    m_okButton->setText(firstCaption.isEmpty() ? u"Ok"_s : firstCaption);
    m_cancelButton->setText(secondCaption.isEmpty() ? u"Cancel"_s : secondCaption);
    m_okButton->setVisible(m_okButton->text() != kHiddenCaption);
    m_cancelButton->setVisible(m_cancelButton->text() != kHiddenCaption);
    repaint();
    if (m_okButton->isVisible())
        m_okButton->setFocus();

    // This is set before waitStarted is emitted, because a handler of that signal may answer at
    // once; the check below then skips a loop that nothing would ever quit.
    m_result = kWaiting;
    // The guard shows whether the window was destroyed while the loop ran; in that case m_waits
    // and the widgets are gone, and no member may be touched.
    QPointer<MessageBoxWindow> self(this);
    QEventLoop wait;
    // Each nested call registers its own loop and answer() quits them all, so every waiting caller
    // reads the same m_result. Example: call A waits, a handler starts call B, and OK is clicked;
    // B returns 1 first, then A returns 1.
    m_waits.push_back(&wait);
    Q_EMIT waitStarted();
    if (m_result == kWaiting)
        wait.exec();
    if (!self)
        return kSecondButton;
    // Only this call's loop is removed; outer calls stay registered until their own exec returns.
    std::erase(m_waits, &wait);

    hide();
    return m_result;
}

void MessageBoxWindow::okButtonClick()
{
    answer(kFirstButton);
}

void MessageBoxWindow::cancelButtonClick()
{
    answer(kSecondButton);
}

void MessageBoxWindow::bringToFrontTick()
{
    raise();
}

void MessageBoxWindow::autoOkTick()
{
    // The timer repeats unless stopped, so stopping it here makes each arming fire only once.
    m_autoOkTimer.stop();
    okButtonClick();
}

void MessageBoxWindow::answer(int result)
{
    m_bringToFrontTimer.stop();
    // The result is stored before the loops are quit, so every returning wait reads it. With no
    // wait running, the value is simply kept for messageResult().
    m_result = result;
    for (QEventLoop *wait : m_waits)
        wait->quit();
}

void MessageBoxWindow::placeOnScreen()
{
    // keepClearOf also sets m_placed, so a place it chose is not replaced by centring on the next
    // show.
    if (m_placed)
        return;
    m_placed = true;
    centreOnScreen(this);
}

void MessageBoxWindow::keepClearOf(const QRect &area, QSize frame)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Until the window manager has framed this window, its frame is taken
    // to be as large as the one it gave another window.
    const QSize outer = frameGeometry().size().expandedTo(size() + frame);
    m_placed = true;
    move(placeClearOf(outer, area, screen->availableGeometry()));
}

void MessageBoxWindow::closeEvent(QCloseEvent *event)
{
    // Closing the window through its frame is the same as destroying it.
    answer(kSecondButton);
    event->accept();
}

bool MessageBoxWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        // Key presses, key releases and shortcut overrides for the window and its buttons are
        // filtered out, so no key can press a button; only clicks, the frame and the timer give an
        // answer.
        return true;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (auto *button = qobject_cast<QPushButton *>(watched)) {
            // The button gaining focus turns bold and the one losing it goes back to plain. The
            // event still goes on to the base filter below.
            QFont font = button->font();
            font.setBold(event->type() == QEvent::FocusIn);
            button->setFont(font);
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
