/*
 * Lays out the reader's progress window with positions in twips converted by the screen metrics,
 * then offers three ways to change it: show and paint it at once, replace its message, and show or
 * hide the record counter. Each change paints straight away with repaint rather than waiting for
 * an update, because the caller keeps the event loop busy while it works.
 */
#include "loadscreen.h"

#include "core/database/databasereader.h"
#include "gui/app/screen.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace Qt::StringLiterals;

LoadScreen::LoadScreen(const ScreenMetrics &metrics, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint), m_metrics(metrics)
{
    setObjectName(u"frmLoadScreen"_s);
    setWindowTitle(QString::fromUtf16(kProgressWindowTitle));
    // Shown without activation, so the window never takes the keyboard focus from the window the
    // user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(m_metrics.toPixelsX(5400), m_metrics.toPixelsY(2280));

    m_lblWaitScreen = new QLabel(this);
    QFont messageFont = m_lblWaitScreen->font();
    messageFont.setBold(true);
    m_lblWaitScreen->setFont(messageFont);
    m_lblWaitScreen->setWordWrap(true);
    m_lblWaitScreen->setAlignment(Qt::AlignCenter);
    placeInTwips(m_lblWaitScreen, m_metrics, 120, 120, 5160, 735);

    m_lblRecordType = new QLabel(QString::fromUtf16(kRecordCounterText), this);
    m_lblRecordType->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeInTwips(m_lblRecordType, m_metrics, 120, 960, 2580, 285);
    m_lblRecordNum = new QLabel(this);
    m_lblRecordNum->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    placeInTwips(m_lblRecordNum, m_metrics, 2700, 960, 2580, 285);
    setRecordCounterVisible(false);

    m_progressBar1 = new QProgressBar(this);
    m_progressBar1->setTextVisible(false);
    placeInTwips(m_progressBar1, m_metrics, 120, 1350, 5160, 285);
    m_progressBar1->hide();

    m_cmdAbortUpdate = new QPushButton(u"Abort"_s, this);
    placeInTwips(m_cmdAbortUpdate, m_metrics, 2100, 1770, 1200, 375);
    m_cmdAbortUpdate->hide();
}

void LoadScreen::showAndPaint()
{
    // Centres only on the first show; later shows leave the window wherever it is by then.
    if (!m_placed) {
        m_placed = true;
        centreOnScreen(this);
    }
    show();
    raise();
    repaint();
}

void LoadScreen::setMessage(const QString &message)
{
    m_lblWaitScreen->setText(message);
    // A hidden window only takes the new text; showAndPaint paints it when the window next
    // appears.
    if (isVisible())
        repaint();
}

void LoadScreen::setRecordCounterVisible(bool visible)
{
    m_lblRecordType->setVisible(visible);
    m_lblRecordNum->setVisible(visible);
}
