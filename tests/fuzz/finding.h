// A property a fuzz target checks: when it does not hold, the input is a
// finding, reported as a crash so that libFuzzer keeps it.
#pragma once
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                              \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE_NAME__, __LINE__, #condition); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)
