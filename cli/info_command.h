// `tovan-cli info IMAGE`: how an image goes on the wire and how long its
// download takes at 115,200 baud, without a port.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "transfer/protocol.h"

namespace tovan::cli {

inline constexpr unsigned kLineBaud = 115200;

struct DownloadTimes {
    std::uint64_t wire_bytes = 0;  // start frame, blocks and every reply frame
    double wire_seconds = 0;       // ten bits a byte at kLineBaud
    double settle_seconds = 0;
    double total_seconds() const { return wire_seconds + settle_seconds; }
};

DownloadTimes download_times(const ImageLayout& layout);

[[nodiscard]] int run_info(const std::string& image, bool json, std::FILE* out, std::FILE* err);

}  // namespace tovan::cli
