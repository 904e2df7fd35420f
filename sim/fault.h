// A fault the simulated device commits at one unit instead of answering it.
#pragma once
#include <cstdint>

namespace tovan::sim {

// Unit 0 is the download-start frame; unit k >= 1 is the k-th block after it
// (data blocks, then the tail block).
struct Fault {
    enum class Kind { Refuse, Silent, Garbage, Split, HangUp, Stall };
    Kind kind = Kind::Refuse;
    std::uint16_t refusal_code = 0;     // Refuse: the code sent back
    unsigned split_at = 4;              // Split: bytes sent before the pause
    unsigned split_pause_ms = 300;      // Split: the pause
    unsigned hang_up_pause_ms = 0;      // HangUp: the pause before the line drops
};

}  // namespace tovan::sim
