// The pairing of a device log's start records with their ends: a start
// written before the first byte went to a device, with no end naming it,
// is a device whose outcome is unknown (a power cut, or the program
// killed): it may hold the new image, a part of it, or the old one.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "station/log_reader.h"

namespace tovan::station {

struct OpenStart {
    std::uint64_t line = 0;
    std::uint64_t seq = 0;
    std::string start, port, image, sha256;
};

class StartPairing {
public:
    void add(const LogLine& line);
    // The starts that no end named, in the log's order.
    std::vector<OpenStart> unended() const;

private:
    std::map<std::uint64_t, OpenStart> open_;  // by seq
};

}  // namespace tovan::station
