#pragma once

#include "core/shares/shareaccess.h"

#include <QMetaType>
#include <QTest>

// Share faults by name in test failures and as a column type of test tables.
Q_DECLARE_METATYPE(ShareFault)

namespace QTest {
template <> inline char *toString(const ShareFault &fault)
{
    static const char *const names[] = {"None",     "NotFound", "AccessDenied", "Unreachable",
                                        "TooLarge", "BadPath",  "Failed",       "Exists"};
    return qstrdup(names[int(fault)]);
}
} // namespace QTest
