// The download protocol's arithmetic and framing: pure computations on the
// image length and bytes, with no access to the port.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tovan {

inline constexpr std::size_t kSectorData = 512;                 // image bytes in a whole sector
inline constexpr std::size_t kSectorWire = kSectorData + 2;     // the same sector on the wire
inline constexpr std::size_t kSectorsPerBlock = 128;
inline constexpr std::size_t kBlockData = kSectorData * kSectorsPerBlock;   // 65,536
inline constexpr std::size_t kBlockWire = kSectorWire * kSectorsPerBlock;   // 65,792
inline constexpr std::size_t kFrameSize = 8;
// Images of this many bytes or more are outside the protocol's signed 32-bit arithmetic.
inline constexpr std::uint64_t kImageLimit = 0x80000000ULL;

struct ImageLayout {
    std::uint32_t length = 0;  // L
    std::uint32_t blocks = 0;  // B: whole data blocks
    std::uint32_t tail_sectors = 0;  // S: whole sectors in the tail block
    std::uint32_t partial = 0;       // P: image bytes in the partial sector

    // Bytes sent after the start frame: every block, CRCs included.
    std::uint32_t download_length() const;
    // Bytes of the tail block on the wire: 514 * S + P + 2.
    std::uint32_t tail_wire_size() const;
    // How far a download's steps reach, n = B + B div 10 + 1: a step before
    // every block and after every settling wait, n + 1 in all, the last one
    // past n.
    std::uint32_t step_range() const;
    // Settling waits after the tail block: B div 10 + 1.
    std::uint32_t settling_waits() const;
};

// The layout of an image of `length` bytes; empty when length >= kImageLimit.
[[nodiscard]] std::optional<ImageLayout> layout_for(std::uint64_t length);

// The layout that a download length announces; empty when no image has it.
[[nodiscard]] std::optional<ImageLayout> layout_from_download_length(std::uint32_t download_length);

// 0x51 0x22, the download length big-endian, two zero filler bytes.
std::array<std::uint8_t, kFrameSize> make_start_frame(const ImageLayout& layout);

// What the first `size` bytes received of a start frame are.
enum class StartFrameCheck {
    Valid,     // a whole frame; its download length is read out
    Unmarked,  // the bytes present do not begin 0x51 0x22
    Short,     // marked as far as they go, but fewer than kFrameSize
};
StartFrameCheck parse_start_frame(const std::uint8_t* data, std::size_t size,
                                  std::uint32_t& download_length);

// Places the CRC of `size` image bytes at data[size] (low byte first) and
// returns the sector's size on the wire.
std::size_t seal_sector(std::uint8_t* data, std::size_t size);

}  // namespace tovan
