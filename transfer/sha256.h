// SHA-256 (FIPS 180-4), fed in pieces of any size: the image's fingerprint on
// a production line and in its records.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tovan {

using Sha256Digest = std::array<std::uint8_t, 32>;

class Sha256 {
public:
    Sha256();
    void update(const std::uint8_t* data, std::size_t size);
    // The digest of everything fed; the object is spent afterwards.
    Sha256Digest finish();

private:
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pending_size_ = 0;
    std::uint64_t total_ = 0;
};

// 64 lower-case hex digits.
std::string sha256_hex(const Sha256Digest& digest);

// The digest written as 64 hex digits in any case; nullopt for any other text.
std::optional<Sha256Digest> parse_sha256(const std::string& text);

}  // namespace tovan
