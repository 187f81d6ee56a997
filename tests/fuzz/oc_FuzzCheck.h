#pragma once

#include <cstdio>
#include <cstdlib>

// A property every parser result must have. A broken one aborts, so libFuzzer keeps the input and the
// replay test fails on it, as on a crash.
#define OC_FUZZ_CHECK(condition)                                                                               \
    do                                                                                                         \
    {                                                                                                          \
        if (!(condition))                                                                                      \
        {                                                                                                      \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #condition);            \
            std::abort();                                                                                      \
        }                                                                                                      \
    } while (false)
