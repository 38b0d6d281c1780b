#pragma once

#include "core/lists/striptransfer.h"

#include <QObject>

#include <functional>
#include <memory>

class CompetitorPanel;
class SecretStore;
class ShareLogins;
class ShareWorker;
class StripGridView;
class StripMonitor;
class QWidget;

// Lists dropped on strip captions go to the strips' shares, and a right
// press on a caption brings that strip's list into the editor. The boxes
// this shows are plain-text message boxes without icon; tests replace them.
class StripTransferView final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StripTransferView)

public:
    using ShowMessage = std::function<void(const QString &title, const QString &text)>;
    using Confirm = std::function<bool(const QString &title, const QString &text)>;
    using AskLogin = std::function<std::optional<ShareLogin>(const QString &host)>;

    StripTransferView(StripMonitor &monitor, StripGridView &grid, CompetitorPanel &panel, ShareWorker &worker,
                      SecretStore &secrets, QWidget *mainWindow);
    ~StripTransferView() override;

    void setShowMessage(ShowMessage show) { m_showMessage = std::move(show); }
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    void setAskLogin(AskLogin ask) { m_askLogin = std::move(ask); }

    StripListTransfer &transfer() const { return *m_transfer; }

    void lblStripDragDrop(int slot);
    void lblStripMouseDown(int slot);

private:
    StripMonitor &m_monitor;
    CompetitorPanel &m_panel;
    QWidget *m_mainWindow;
    ShowMessage m_showMessage;
    Confirm m_confirm;
    AskLogin m_askLogin;
    ShareLogins *m_logins = nullptr;
    StripListTransfer *m_transfer = nullptr;
};
