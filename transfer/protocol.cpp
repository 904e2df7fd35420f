/*
 * Turns an image length into the block, sector and byte counts of the transfer, and builds and
 * parses the frame that announces it. layout_for splits the length, and the ImageLayout methods
 * derive wire sizes and progress counts from that split. layout_from_download_length runs the sum
 * backwards, and seal_sector adds the two CRC bytes per sector that the sums count.
 */
#include "transfer/protocol.h"

#include "transfer/crc16.h"

namespace tovan {
namespace {

constexpr std::uint8_t kStartMark[2] = {0x51, 0x22};

}  // namespace

std::uint32_t ImageLayout::download_length() const
{
    // Each block carries 128 CRCs of 2 bytes, hence 256; the last 2 belong to the partial sector,
    // counted even when it is empty. For 70,000 bytes (1 block, 8 sectors, 368 bytes over) this
    // gives 70,000 + 256 + 16 + 2 = 70,274.
    return length + 256U * blocks + 2U * tail_sectors + 2U;
}

std::uint32_t ImageLayout::tail_wire_size() const
{
    return static_cast<std::uint32_t>(kSectorWire) * tail_sectors + partial + 2U;
}

std::uint32_t ImageLayout::step_range() const
{
    return blocks + blocks / 10U + 1U;
}

std::uint32_t ImageLayout::settling_waits() const
{
    return blocks / 10U + 1U;
}

std::optional<ImageLayout> layout_for(std::uint64_t length)
{
    if (length >= kImageLimit)
        return std::nullopt;
    ImageLayout layout;
    layout.length = static_cast<std::uint32_t>(length);
    layout.blocks = layout.length / kBlockData;
    const std::uint32_t rest = layout.length % kBlockData;
    layout.tail_sectors = rest / kSectorData;
    layout.partial = rest % kSectorData;
    return layout;
}

std::optional<ImageLayout> layout_from_download_length(std::uint32_t download_length)
{
    if (download_length < 2)
        return std::nullopt;
    const std::uint32_t body = download_length - 2U;
    const std::uint32_t blocks = body / kBlockWire;
    const std::uint32_t rest = body % kBlockWire;
    const std::uint32_t sectors = rest / kSectorWire;
    const std::uint32_t partial = rest % kSectorWire;
    // A partial sector holds at most 511 image bytes, so a remainder of 512 or 513 matches no
    // image.
    if (partial >= kSectorData)
        return std::nullopt;
    const std::uint64_t length =
        std::uint64_t{blocks} * kBlockData + std::uint64_t{sectors} * kSectorData + partial;
    return layout_for(length);
}

std::array<std::uint8_t, kFrameSize> make_start_frame(const ImageLayout& layout)
{
    const std::uint32_t d = layout.download_length();
    return {kStartMark[0], kStartMark[1],
            static_cast<std::uint8_t>(d >> 24), static_cast<std::uint8_t>(d >> 16),
            static_cast<std::uint8_t>(d >> 8), static_cast<std::uint8_t>(d),
            0x00, 0x00};
}

StartFrameCheck parse_start_frame(const std::uint8_t* data, std::size_t size,
                                  std::uint32_t& download_length)
{
    // The mark is compared before the size, so a lone 0x22 is Unmarked, while a lone 0x51 or no
    // bytes at all is Short.
    for (std::size_t i = 0; i < sizeof kStartMark && i < size; ++i)
        if (data[i] != kStartMark[i])
            return StartFrameCheck::Unmarked;
    if (size < kFrameSize)
        return StartFrameCheck::Short;
    download_length = (std::uint32_t{data[2]} << 24) | (std::uint32_t{data[3]} << 16) |
                      (std::uint32_t{data[4]} << 8) | std::uint32_t{data[5]};
    return StartFrameCheck::Valid;
}

std::size_t seal_sector(std::uint8_t* data, std::size_t size)
{
    // The buffer needs room for two bytes past `size`. A size of 0 still yields a 2-byte sector,
    // as the layout's sums expect.
    const std::uint16_t crc = crc16_x25(data, size);
    data[size] = static_cast<std::uint8_t>(crc & 0xFFU);
    data[size + 1] = static_cast<std::uint8_t>(crc >> 8);
    return size + 2;
}

}  // namespace tovan
