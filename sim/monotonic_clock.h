// The simulator's time: nanoseconds on the monotonic clock.
#pragma once
#include <time.h>

#include <cstdint>

namespace tovan::sim {

using Nanos = std::int64_t;
inline constexpr Nanos kNanosPerSecond = 1'000'000'000;
inline constexpr Nanos kNanosPerMs = 1'000'000;

inline Nanos now_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return Nanos{ts.tv_sec} * kNanosPerSecond + ts.tv_nsec;
}

}  // namespace tovan::sim
