#include "mainwindow.h"

#include "core/app/appcontext.h"
#include "core/app/apptitle.h"
#include "core/app/defaultcountry.h"
#include "core/app/settingsfiles.h"
#include "gui/strips/stripgridview.h"
#include "screen.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

// The file stores the box as 0 clear, 1 ticked, 2 greyed; Qt numbers the
// last two the other way round.
int fileValueOf(Qt::CheckState state)
{
    switch (state) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    case Qt::Unchecked:
        break;
    }
    return 0;
}

Qt::CheckState checkStateOf(int fileValue)
{
    return fileValue == 1 ? Qt::Checked : fileValue == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

} // namespace

MainWindow::MainWindow(AppContext &context, StripMonitor &monitor, DoubleStripReceiver *doubleStrip,
                       QWidget *parent)
    : QWidget(parent), m_context(context)
{
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(background);
    setFocusPolicy(Qt::StrongFocus);

    m_txtDefaultCountry = new QLineEdit(QString::fromUtf16(kDefaultCountryDesignText), this);
    m_txtDefaultCountry->setObjectName(u"txtDefaultCountry"_s);
    m_txtDefaultCountry->setToolTip(
        u"Default country is only used if the country field is blank in the fencer's data entry."_s);
    placeInTwips(m_txtDefaultCountry, m_context.metrics, 9765, 6000, 2400, 315);

    m_chkUseDC = new QCheckBox(u"Use"_s, this);
    m_chkUseDC->setObjectName(u"chkUseDC"_s);
    placeInTwips(m_chkUseDC, m_context.metrics, 12240, 6000, 735, 315);
    connect(m_chkUseDC, &QCheckBox::stateChanged, this, &MainWindow::chkUseDcClick);

    m_stripGrid = new StripGridView(monitor, doubleStrip, this, m_context.metrics);
}

void MainWindow::formLoad()
{
    resize(m_context.metrics.toPixelsX(kWidthTwips), m_context.metrics.toPixelsY(kHeightTwips));
    setWindowTitle(QString::fromUtf16(kProgramTitle));
    m_stripGrid->bindDoubleStripPort();
    readDefaultCountryFile();
    m_stripGrid->setCurrentTab(1);
    m_stripGrid->showSelectedPage();
}

QByteArray MainWindow::defaultCountryFileBytes() const
{
    return writeDefaultCountrySettings(m_txtDefaultCountry->text(), fileValueOf(m_chkUseDC->checkState()));
}

void MainWindow::readDefaultCountryFile()
{
    const std::optional<QByteArray> bytes = readWholeFile(m_context.folders.dataFolder + kDefaultsFileName);
    if (!bytes)
        return;
    const DefaultCountrySettings settings = readDefaultCountrySettings(*bytes);
    if (settings.country)
        m_txtDefaultCountry->setText(*settings.country);
    if (settings.useCheckValue)
        m_chkUseDC->setCheckState(checkStateOf(*settings.useCheckValue));
}

void MainWindow::chkUseDcClick()
{
    if (m_chkUseDC->checkState() == Qt::Checked && !isDefaultCountryEntered(m_txtDefaultCountry->text()))
        m_chkUseDC->setCheckState(Qt::Unchecked);
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}

void MainWindow::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}
