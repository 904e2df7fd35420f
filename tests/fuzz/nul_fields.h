// Splits a fuzz input into NUL-separated texts, as argv or a list of names.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovan::fuzz {

inline std::vector<std::string> nul_fields(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            fields.emplace_back();
        else
            fields.back().push_back(static_cast<char>(data[i]));
    }
    return fields;
}

}  // namespace tovan::fuzz
