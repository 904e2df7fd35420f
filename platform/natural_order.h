// The order of port names in listings.
#pragma once
#include <string>

namespace tovan {

// Natural order: runs of digits compare as numbers, so "ttyUSB2" comes before
// "ttyUSB10" and "COM2" before "COM10".
bool natural_less(const std::string& a, const std::string& b);

}  // namespace tovan
