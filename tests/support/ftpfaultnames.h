#pragma once

#include "core/pictures/ftpclient.h"

#include <QMetaType>
#include <QTest>

// FTP faults by name in test failures and as a column type of test tables.
Q_DECLARE_METATYPE(FtpFault)

namespace QTest {
template <> inline char *toString(const FtpFault &fault)
{
    static const char *const names[] = {"None",     "NoConnection", "LoginRefused", "UntrustedCertificate",
                                        "NotFound", "TooLarge",     "Failed"};
    return qstrdup(names[int(fault)]);
}
} // namespace QTest
