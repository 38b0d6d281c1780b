#pragma once

#include "core/app/screensaver.h"

#include <QObject>
#include <QString>

// Keeps the desktop's screen saver from starting while the program runs.
// The session bus drops the inhibition by itself when the process ends.
// Without a session bus or a screen-saver service nothing happens.
class ScreenSaverInhibitor final : public QObject, public ScreenSaver
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScreenSaverInhibitor)

public:
    explicit ScreenSaverInhibitor(QObject *parent = nullptr);

    // Asks without waiting for the answer, so a slow bus never holds up start-up.
    void inhibit(const QString &applicationName, const QString &reason) override;

    bool isInhibited() const { return m_cookie != 0; }

Q_SIGNALS:
    // The bus answered the request, with the inhibition or an error.
    void answered();

private:
    uint m_cookie = 0;
};
