// A picture written as a PNG file: 8-bit RGB rows, deflated with the fixed
// codes (no library of the platform's needed, on either backend).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tovan::kit::testing {

// `rgb` holds height rows of width pixels, three bytes each, top row first.
// 0, or -1 when the file cannot be written.
int write_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace tovan::kit::testing
