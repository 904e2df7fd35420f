// A whole file written from bytes, or read back, for images and outputs.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tovan::test {

inline void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Empty when the file cannot be read.
inline std::string file_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path)
{
    const std::string text = file_text(path);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// All that was written to `stream` (a std::tmpfile() the code under test
// wrote to), which is closed then.
inline std::string take_text(std::FILE* stream)
{
    std::string text;
    std::rewind(stream);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
        text.append(buffer, n);
    std::fclose(stream);
    return text;
}

}  // namespace tovan::test
