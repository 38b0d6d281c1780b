#pragma once

#include <QString>

#include <cstdio>
#include <cstdlib>

// A broken promise ends the run as a finding: libFuzzer keeps the input.
inline void fuzzCheck(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz finding: %s\n", what);
        std::abort();
    }
}

// No line break inside a value: a file written from it keeps its lines.
inline bool isOneLine(const QString &value)
{
    return !value.contains(u'\r') && !value.contains(u'\n');
}
