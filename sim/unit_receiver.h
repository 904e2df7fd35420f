// The unit receiver: takes one unit at a time off the line, paced, and gives
// its verdict. A start frame is read by the protocol's own parser; a block is
// judged by its length and by every sector's CRC, each whole sector checked
// while the rest of the block is still arriving.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/device_line.h"
#include "platform/stop_source.h"
#include "sim/line_pacing.h"
#include "transfer/protocol.h"

namespace tovan::sim {

// The sectors of one block: `whole` full ones, then, in the tail block only,
// a partial sector of `partial` bytes with its own CRC (of nothing when 0).
struct BlockShape {
    std::size_t whole = 0;
    std::size_t partial = 0;
    bool tail = false;
    std::size_t wire_size = 0;  // the block's bytes on the wire
};
BlockShape block_shape(const ImageLayout& layout, bool tail);

// One unit as received: how receiving it ended, its size, and the refusal
// code it earned (0: none). Stopped, Closed and Quiet units get no verdict.
struct ReceivedUnit {
    Step step = Step::Done;
    std::size_t size = 0;
    std::uint16_t refusal = 0;
};

class UnitReceiver {
public:
    // After the first byte of a unit, a gap of `idle_ms` ends it short; the
    // first byte is awaited up to `host_wait_ms` (-1: without limit).
    UnitReceiver(DeviceLine& line, LinePacing& pacing, const StopSource& stop, unsigned idle_ms,
                 int host_wait_ms);

    // Receives a start frame; a valid one sets `download_length`, and
    // `layout` when an image has that length.
    ReceivedUnit receive_start(std::uint32_t& download_length, std::optional<ImageLayout>& layout);
    ReceivedUnit receive_block(const BlockShape& shape);
    // The bytes of the last unit received.
    std::uint8_t* data() { return unit_.data(); }

private:
    struct SectorCheck;
    Step receive(std::size_t want, std::size_t& got, SectorCheck* check);

    DeviceLine& line_;
    LinePacing& pacing_;
    const StopSource& stop_;
    const int idle_ms_;
    const int host_wait_ms_;
    std::vector<std::uint8_t> unit_ = std::vector<std::uint8_t>(kBlockWire);
};

}  // namespace tovan::sim
