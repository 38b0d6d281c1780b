#pragma once

#include <QGuiApplication>
#include <QString>
#include <QTest>

// A test that needs a real program or service (smbd, the loopback FTP server,
// a keyring, a network namespace of its own) skips where it is missing, and
// says why. Under CI (STRIPMONITOR_CI set) the same is a failure: a skipped
// test shows as passed, and its coverage would vanish without anyone noticing.
inline bool componentsRequired()
{
    return !qEnvironmentVariableIsEmpty("STRIPMONITOR_CI");
}

#define SKIP_MISSING_COMPONENT(why)                                                                          \
    do {                                                                                                     \
        const QString missingWhy_ = (why);                                                                   \
        if (componentsRequired())                                                                            \
            QFAIL(qPrintable(QStringLiteral("needed under CI: ") + missingWhy_));                            \
        QSKIP(qPrintable(missingWhy_));                                                                      \
    } while (false)

// For a test run through tests/scripts/window-manager.sh: skips (fails under
// CI) unless it runs on an X display that a window manager manages.
#define SKIP_WITHOUT_WINDOW_MANAGER()                                                                        \
    do {                                                                                                     \
        const QString windowManagerSkip_ = qEnvironmentVariable("WINDOW_MANAGER_TEST_SKIP");                 \
        if (!windowManagerSkip_.isEmpty())                                                                   \
            SKIP_MISSING_COMPONENT(windowManagerSkip_);                                                      \
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))                                        \
            SKIP_MISSING_COMPONENT(QStringLiteral("needs an X display with a window manager: run it "        \
                                                  "through tests/scripts/window-manager.sh"));                \
    } while (false)
