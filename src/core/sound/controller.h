#pragma once

#include "core/sound/controllersource.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>

class ControllerList;

// The window that receives a controller's input. Core has no widgets, so the
// window only answers whether it is the one the user is working in.
class ControllerEventWindow
{
public:
    virtual ~ControllerEventWindow() = default;
    virtual bool isInFront() const = 0;
};

// Elements 1..32 are the buttons; 33..56 are the low and high ends of X, Y, Z,
// X rotation, Y rotation, Z rotation, hats 0..3 and sliders 0..1, in pairs.
inline constexpr int kControllerElementCount = 56;
inline constexpr int kControllerFirstAxisElement = 33;
inline constexpr int kControllerFirstHatElement = 45;
inline constexpr int kControllerFirstSliderElement = 53;

using ControllerElementStates = std::array<bool, kControllerElementCount>;

// One attached game controller, seen as 56 on/off elements. Changes are
// reported in batches: changeBegin, one elementChange per element in
// ascending order, changeEnd; the owning list hears the same through its z*
// functions.
class Controller final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Controller)

public:
    explicit Controller(ControllerSource &source, QObject *parent = nullptr);
    ~Controller() override;

    bool initialize(const QString &guid, ControllerEventWindow *eventWindow, bool focusEventsOnly,
                    ControllerList *parentList);
    void terminate();

    bool isInit() const { return m_device != nullptr; }
    QString name() const;
    QString guid() const;
    ControllerEventWindow *eventWindow() const { return m_eventWindow; }
    int eventId() const { return m_eventId; }
    void setFocusEventsOnly(bool focusEventsOnly);
    bool focusEventsOnly() const { return m_focusEventsOnly; }
    ControllerList *parentList() const { return m_parentList; }
    bool isChanging() const { return m_changing; }
    // Index 0 holds element 1.
    const ControllerElementStates &elementStates() const { return m_elementStates; }

    void checkForChanges();

    // Whether a value's low or high end element is on: the value in units of
    // 32768, rounded to the nearest whole number with halves to the even one,
    // is 0 for the low end and 2 for the high end.
    static bool isLowEnd(qint32 value);
    static bool isHighEnd(qint32 value);

Q_SIGNALS:
    void changeBegin();
    void elementChange(int elementId, bool value);
    void changeEnd();

private:
    ControllerElementStates readElementStates();

    ControllerSource &m_source;
    ControllerList *m_parentList = nullptr;
    std::unique_ptr<ControllerDevice> m_device;
    ControllerEventWindow *m_eventWindow = nullptr;
    int m_eventId = 0;
    bool m_focusEventsOnly = false;
    ControllerElementStates m_elementStates{};
    bool m_changing = false;
};
