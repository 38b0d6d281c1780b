#pragma once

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
