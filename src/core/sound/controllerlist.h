#pragma once

#include <QList>
#include <QObject>
#include <QString>

class Controller;
class ControllerEventWindow;
class ControllerSource;

// The attached game controllers, in the order the system lists them;
// positions count from 1. Element changes of any controller come out of the
// list with that controller's position.
class ControllerList final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ControllerList)

public:
    explicit ControllerList(ControllerSource &source, QObject *parent = nullptr);
    ~ControllerList() override;

    void initialize(ControllerEventWindow *eventWindow, bool focusEventsOnly);
    void rescanForDevices();
    // Asks the controllers whose input event this is for their changes.
    void checkForEvents(int eventId);
    void terminate();

    int count() const { return int(m_controllers.size()); }
    // position 1..count(); null outside that.
    Controller *item(int position) const;
    // The position of the open controller with that id, 0 when none.
    int find(const QString &guid) const;
    ControllerEventWindow *eventWindow() const { return m_eventWindow; }
    bool focusEventsOnly() const { return m_focusEventsOnly; }

    // Called by the controllers of this list while they report a change.
    void zElementChange(Controller *controller, int elementId, bool value);
    void zChangeBegin(Controller *controller);
    void zChangeEnd(Controller *controller);

Q_SIGNALS:
    void elementChange(int controllerIndex, int elementId, bool value);
    void changeBegin(int controllerIndex);
    void changeEnd(int controllerIndex);

private:
    int indexOf(const Controller *controller) const;
    void removeAll();

    ControllerSource &m_source;
    QList<Controller *> m_controllers; // owned as Qt children
    ControllerEventWindow *m_eventWindow = nullptr;
    bool m_focusEventsOnly = false;
};
