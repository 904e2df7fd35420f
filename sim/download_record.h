// How one download ended on the simulated device's side.
#pragma once
#include <cstdint>
#include <vector>

namespace tovan::sim {

struct DownloadRecord {
    bool completed = false;             // the tail block was accepted
    std::uint32_t download_length = 0;
    std::vector<std::uint32_t> unit_sizes;  // bytes received per unit, start frame first
    std::uint16_t refusal_code = 0;     // the last refusal sent, 0 if none
};

}  // namespace tovan::sim
