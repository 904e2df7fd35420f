#include "sim/unit_receiver.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include "sim/refusal_code.h"
#include "sim/sliced_crc16.h"
#include "sim/stop_sleep.h"

namespace tovan::sim {
namespace {

// True when the `size` image bytes at `sector` are followed by their CRC,
// which goes on the wire low byte first.
bool sector_intact(const std::uint8_t* sector, std::size_t size)
{
    const std::uint8_t* crc = sector + size;
    return sliced_crc16_x25(sector, size) == (crc[0] | (crc[1] << 8));
}

}  // namespace

// Whole sectors of a block checked so far.
struct UnitReceiver::SectorCheck {
    std::size_t whole = 0;  // whole sectors in the unit
    std::size_t done = 0;
    bool intact = true;

    // Checks the whole sectors among the first `got` bytes not yet checked.
    void advance(const std::uint8_t* unit, std::size_t got)
    {
        for (; done < whole && (done + 1) * kSectorWire <= got; ++done)
            if (!sector_intact(unit + done * kSectorWire, kSectorData))
                intact = false;
    }
};

BlockShape block_shape(const ImageLayout& layout, bool tail)
{
    if (!tail)
        return {kSectorsPerBlock, 0, false, kBlockWire};
    return {layout.tail_sectors, layout.partial, true, layout.tail_wire_size()};
}

UnitReceiver::UnitReceiver(DeviceLine& line, LinePacing& pacing, const StopSource& stop,
                           unsigned idle_ms, int host_wait_ms)
    : line_(line), pacing_(pacing), stop_(stop),
      idle_ms_(static_cast<int>(std::min<unsigned>(idle_ms, INT_MAX))), host_wait_ms_(host_wait_ms)
{
}

ReceivedUnit UnitReceiver::receive_start(std::uint32_t& download_length, std::optional<ImageLayout>& layout)
{
    ReceivedUnit unit;
    unit.step = receive(kFrameSize, unit.size, nullptr);
    if (unit.step != Step::Done && unit.step != Step::Short)
        return unit;
    switch (parse_start_frame(unit_.data(), unit.size, download_length)) {
    case StartFrameCheck::Unmarked:
        unit.refusal = refusal::kNotAStartFrame;
        break;
    case StartFrameCheck::Short:
        unit.refusal = refusal::kWrongLength;
        break;
    case StartFrameCheck::Valid:
        layout = layout_from_download_length(download_length);
        if (!layout)
            unit.refusal = refusal::kNoSuchLength;
        break;
    }
    return unit;
}

ReceivedUnit UnitReceiver::receive_block(const BlockShape& shape)
{
    ReceivedUnit unit;
    SectorCheck check{shape.whole};
    unit.step = receive(shape.wire_size, unit.size, &check);
    if (unit.step == Step::Short)
        unit.refusal = refusal::kWrongLength;
    else if (unit.step == Step::Done &&
             (!check.intact ||
              (shape.tail && !sector_intact(unit_.data() + shape.whole * kSectorWire, shape.partial))))
        unit.refusal = refusal::kCrcMismatch;
    return unit;
}

Step UnitReceiver::receive(std::size_t want, std::size_t& got, SectorCheck* check)
{
    got = 0;
    bool waited = true;
    // Read first, and wait first only after a read that emptied the line: a
    // read that filled its chunk may have left more behind. Paced reads are
    // each followed by their line time, so they always read first: whether a
    // byte had to be waited for decides the line clock.
    bool drained = false;
    while (got < want) {
        if (stop_.requested())
            return Step::Stopped;
        if (drained) {
            const Step s = line_.wait_readable(got == 0 ? host_wait_ms_ : idle_ms_, stop_);
            waited = true;
            if (s == Step::Quiet)
                return got == 0 ? Step::Quiet : Step::Short;
            if (s != Step::Done)
                return s;
        }
        const std::size_t chunk = std::min(pacing_.read_chunk(), want - got);
        const ssize_t n = line_.read(unit_.data() + got, chunk);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            drained = !pacing_.paced() && static_cast<std::size_t>(n) < chunk;
            if (check)
                check->advance(unit_.data(), got);
            if (pacing_.paced()) {
                if (!sleep_until(pacing_.received(static_cast<std::size_t>(n), waited, now_ns()), stop_))
                    return Step::Stopped;
                waited = false;
            }
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            return Step::Closed;
        drained = errno == EAGAIN;
    }
    return Step::Done;
}

}  // namespace tovan::sim
