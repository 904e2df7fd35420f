// Bytes that look like a firmware image: pseudo-random, the same for the
// same seed, so a failure repeats.
#pragma once
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace tovan::test {

inline std::vector<std::uint8_t> random_bytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(rng());
    return bytes;
}

}  // namespace tovan::test
