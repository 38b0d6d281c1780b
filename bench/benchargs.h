#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Takes --<name>=N out of the arguments before Google Benchmark sees them;
// an environment variable, where named, gives N first. False, with a line
// on standard error, when N is not 1..3600.
inline bool takeSeconds(int &argc, char **argv, const char *prefix, const char *variable, int &seconds)
{
    if (variable) {
        if (const char *env = std::getenv(variable))
            seconds = std::atoi(env);
    }
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0)
            seconds = std::atoi(argv[i] + std::strlen(prefix));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    if (seconds < 1 || seconds > 3600) {
        std::fprintf(stderr, "%s must be 1..3600\n", variable ? variable : prefix);
        return false;
    }
    return true;
}
