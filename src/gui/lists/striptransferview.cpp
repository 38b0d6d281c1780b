/*
 * Joins the strip grid to the list transfer. The constructor builds the message, confirm and login
 * callbacks and hands them, through a ShareLogins and a StripTransferUi, to a StripListTransfer
 * owned by this object. It then connects the grid's drop and list-request signals to the two
 * handlers. Each handler looks up the slot's caption and table entry in the monitor and passes
 * them on: a drop also gets the picker's folder and selected name, and a recall gets the slot's
 * list path.
 */
#include "striptransferview.h"

#include "core/shares/sharelogins.h"
#include "core/strips/stripmonitor.h"
#include "gui/app/logindialog.h"
#include "gui/lists/competitorpanel.h"
#include "gui/lists/listpicker.h"
#include "gui/strips/stripgridview.h"

#include <QLineEdit>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace {

// Plain text, so a file or host name is shown as written and not read as markup; returns the
// button exec() reports.
int showPlainBox(QWidget *parent, const QString &title, const QString &text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    return box.exec();
}

} // namespace

StripTransferView::StripTransferView(StripMonitor &monitor, StripGridView &grid, CompetitorPanel &panel,
                                     ShareWorker &worker, SecretStore &secrets, QWidget *mainWindow)
    : QObject(mainWindow), m_monitor(monitor), m_panel(panel), m_mainWindow(mainWindow)
{
    m_showMessage = [this](const QString &title, const QString &text) {
        showPlainBox(m_mainWindow, title, text, QMessageBox::Ok);
    };
    m_confirm = [this](const QString &title, const QString &text) {
        return showPlainBox(m_mainWindow, title, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
    m_askLogin = [this](const QString &host) -> std::optional<ShareLogin> {
        LoginDialog dialog(u"Share login"_s,
                           u"The shared folder on %1 does not let guests in. Enter a user name and password "
                           "for %1:"_s.arg(host),
                           m_mainWindow);
        // A cancelled dialog gives no login.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return ShareLogin{dialog.user(), dialog.password()};
    };

    // These lambdas call the members when they run, not copies taken now, so a setter called after
    // construction still reaches ShareLogins and the transfer.
    m_logins = new ShareLogins(
        secrets, [this](const QString &host) { return m_askLogin(host); },
        [this](const QString &text) { m_showMessage(u"Share login"_s, text); }, this);
    StripTransferUi ui;
    ui.showMessage = [this](const QString &title, const QString &text) { m_showMessage(title, text); };
    ui.confirm = [this](const QString &title, const QString &text) { return m_confirm(title, text); };
    ui.showCopying = [this](bool on) { m_panel.showCopying(on); };
    ui.showWait = [this](bool on) { m_panel.showWait(on); };
    ui.defaultCountry = [this] { return m_panel.defaultCountry(); };
    m_transfer = new StripListTransfer(panel.editor(), worker, m_logins, std::move(ui), this);

    connect(&grid, &StripGridView::listDropped, this, &StripTransferView::lblStripDragDrop);
    connect(&grid, &StripGridView::stripListRequested, this, &StripTransferView::lblStripMouseDown);
}

StripTransferView::~StripTransferView() = default;

void StripTransferView::lblStripDragDrop(int slot)
{
    const ListPicker *picker = m_panel.kpxFileList();
    // slot must lie within the monitor's tables, since it indexes them directly.
    m_transfer->dropList(m_monitor.cell(slot).caption, m_monitor.tables().info[std::size_t(slot)],
                         picker->folder(), picker->selectedFileName());
}

void StripTransferView::lblStripMouseDown(int slot)
{
    m_transfer->recallList(m_monitor.cell(slot).caption, m_monitor.tables().info[std::size_t(slot)],
                           m_monitor.tables().listPath[std::size_t(slot)]);
}
