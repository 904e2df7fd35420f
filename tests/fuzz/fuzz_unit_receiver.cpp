// The simulator's unit receiver on a real pseudo-terminal, a host thread
// sending what the input describes. Ten header bytes choose the unit and how
// it is sent, the rest is its content, repeated as needed:
//   0      bit 0 a block (else a start frame), bit 1 the tail block, bit 2
//          correct CRCs put in, bit 3 a paced line, bit 4 one byte flipped,
//          bit 5 the whole unit sent (plus 0-7 bytes more)
//   1      the tail's whole sectors (mod 128)   2-3  its partial sector (mod 512)
//   4-6    how many bytes to send, unless bit 5
//   7-9    the byte to flip; and the pace: 10 Mbaud plus this number
// The verdict must equal one worked out from the bytes received with the
// protocol's own CRC and image layout, and those bytes must be what was sent.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "finding.h"
#include "sim/pty_device_line.h"
#include "sim/refusal_code.h"
#include "sim/unit_receiver.h"
#include "transfer/crc16.h"

using namespace tovan;
using namespace tovan::sim;

namespace {

constexpr std::size_t kHeader = 10;
constexpr unsigned kIdleMs = 3;

std::uint32_t be24(const std::uint8_t* p) { return std::uint32_t{p[0]} << 16 | p[1] << 8 | p[2]; }

bool crc_matches(const std::vector<std::uint8_t>& unit, std::size_t at, std::size_t size)
{
    const std::uint16_t crc = crc16_x25(unit.data() + at, size);
    return unit[at + size] == (crc & 0xFF) && unit[at + size + 1] == (crc >> 8);
}

void put_crc(std::vector<std::uint8_t>& unit, std::size_t at, std::size_t size)
{
    if (at + size + 2 > unit.size())
        return;
    const std::uint16_t crc = crc16_x25(unit.data() + at, size);
    unit[at + size] = static_cast<std::uint8_t>(crc & 0xFF);
    unit[at + size + 1] = static_cast<std::uint8_t>(crc >> 8);
}

// The refusal a start frame of these bytes earns, worked out afresh: an image
// length is sought whose layout announces the frame's download length.
std::uint16_t expected_start_refusal(const std::vector<std::uint8_t>& got)
{
    if ((!got.empty() && got[0] != 0x51) || (got.size() > 1 && got[1] != 0x22))
        return refusal::kNotAStartFrame;
    if (got.size() < kFrameSize)
        return refusal::kWrongLength;
    const std::uint32_t d = std::uint32_t{got[2]} << 24 | be24(&got[3]);
    if (d < 2)
        return refusal::kNoSuchLength;
    const std::uint64_t body = d - 2, tail = body % kBlockWire;
    const std::uint64_t length = body / kBlockWire * kBlockData + tail / kSectorWire * kSectorData + tail % kSectorWire;
    const auto layout = layout_for(length);
    return layout && layout->download_length() == d ? 0 : refusal::kNoSuchLength;
}

std::uint16_t expected_block_refusal(const std::vector<std::uint8_t>& got, const BlockShape& shape)
{
    if (got.size() < shape.wire_size)
        return refusal::kWrongLength;
    for (std::size_t i = 0; i < shape.whole; ++i)
        if (!crc_matches(got, i * kSectorWire, kSectorData))
            return refusal::kCrcMismatch;
    if (shape.tail && !crc_matches(got, shape.whole * kSectorWire, shape.partial))
        return refusal::kCrcMismatch;
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t head[kHeader] = {};
    std::copy(data, data + std::min(size, kHeader), head);
    const std::uint8_t* body = data + std::min(size, kHeader);
    const std::size_t body_size = size - std::min(size, kHeader);

    const bool block = head[0] & 1, tail = head[0] & 2, seal = head[0] & 4, paced = head[0] & 8,
               flip = head[0] & 16, whole = head[0] & 32;
    ImageLayout layout;
    layout.tail_sectors = head[1] % kSectorsPerBlock;
    layout.partial = (head[2] << 8 | head[3]) % kSectorData;
    const BlockShape shape = block_shape(layout, tail);
    const std::size_t want = block ? shape.wire_size : kFrameSize;
    const std::size_t sent_size = whole ? want + head[4] % 8 : be24(&head[4]) % (want + 1);

    std::vector<std::uint8_t> sent(sent_size);
    for (std::size_t i = 0; i < sent_size && body_size > 0; ++i)
        sent[i] = body[i % body_size];
    if (block && seal) {
        for (std::size_t i = 0; i < shape.whole; ++i)
            put_crc(sent, i * kSectorWire, kSectorData);
        if (shape.tail)
            put_crc(sent, shape.whole * kSectorWire, shape.partial);
    }
    if (flip && sent_size > 0)
        sent[be24(&head[7]) % sent_size] ^= 0x01;

    PtyDeviceLine line({});
    StopSource stop;
    if (line.open() != 0 || stop.open() != 0)
        return 0;
    const int host = ::open(line.path().c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (host < 0)
        return 0;
    std::thread sender([&] {
        for (std::size_t done = 0; done < sent.size();) {
            const ssize_t n = ::write(host, sent.data() + done, sent.size() - done);
            if (n <= 0)
                return;  // the device hung up
            done += static_cast<std::size_t>(n);
        }
    });

    LinePacing pacing(paced ? 10'000'000 + be24(&head[7]) : 0);
    UnitReceiver receiver(line, pacing, stop, kIdleMs, sent.empty() ? 0 : 2000);
    std::uint32_t download_length = 0;
    std::optional<ImageLayout> announced;
    const ReceivedUnit unit = block ? receiver.receive_block(shape) : receiver.receive_start(download_length, announced);
    line.close();
    sender.join();
    ::close(host);

    // Bytes that arrived later than the receiver's idle time end the unit
    // short without any fault: the verdict is checked on what it received.
    FUZZ_CHECK(unit.size <= std::min(sent.size(), want));
    if (sent.empty()) {
        FUZZ_CHECK(unit.step == Step::Quiet);
        return 0;
    }
    FUZZ_CHECK(unit.step == (unit.size == want ? Step::Done : Step::Short));
    const std::vector<std::uint8_t> got(receiver.data(), receiver.data() + unit.size);
    FUZZ_CHECK(std::equal(got.begin(), got.end(), sent.begin()));
    if (block) {
        FUZZ_CHECK(unit.refusal == expected_block_refusal(got, shape));
    } else {
        FUZZ_CHECK(unit.refusal == expected_start_refusal(got));
        if (unit.refusal == 0)
            FUZZ_CHECK(announced && announced->download_length() == download_length);
    }
    return 0;
}
