// The refusal codes the simulated device sends, by their cause.
#pragma once
#include <cstdint>

namespace tovan::sim::refusal {

inline constexpr std::uint16_t kWrongLength = 1;      // a unit shorter than its layout
inline constexpr std::uint16_t kCrcMismatch = 2;      // a sector whose CRC does not match
inline constexpr std::uint16_t kEraseFailed = 4;      // storage could not be prepared
inline constexpr std::uint16_t kWriteFailed = 5;      // storing accepted bytes failed
inline constexpr std::uint16_t kNoSuchLength = 15;    // a download length no image has
inline constexpr std::uint16_t kNotAStartFrame = 255; // no 0x51 0x22 at the start

}  // namespace tovan::sim::refusal
