// A fault the simulated device commits at one unit instead of answering it.
#pragma once
#include <cstdint>

namespace tovan::sim {

// Unit 0 is the download-start frame; unit k >= 1 is the k-th block after it
// (data blocks, then the tail block).
// Split, Twice and Junk change only how an accept is delivered.
struct Fault {
    enum class Kind { Refuse, Silent, Garbage, Split, Twice, Junk, HangUp, Stall };
    Kind kind = Kind::Refuse;
    std::uint16_t refusal_code = 0;     // Refuse: the code sent back
    unsigned split_at = 4;              // Split: bytes sent before the pause
    unsigned split_pause_ms = 300;      // Split: the pause
    unsigned second_accept_ms = 0;      // Twice: the pause before the accept is sent again
    unsigned junk_bytes = 3;            // Junk: bytes sent before the accept, none a reply mark
    unsigned hang_up_pause_ms = 0;      // HangUp: the pause before the line drops
};

inline bool delivers_accept(Fault::Kind kind)
{
    return kind == Fault::Kind::Split || kind == Fault::Kind::Twice || kind == Fault::Kind::Junk;
}

}  // namespace tovan::sim
