/*
 * Plays the device's side of one download over a pseudo-terminal. start() opens the pair and runs
 * serve() on a thread, which reads the start frame, derives from its length how many units follow,
 * and answers each with an accepted reply. The destructor closes the slave before joining, because
 * the thread may still be blocked reading the master.
 */
#include "bench/null_device.h"

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "transfer/protocol.h"
#include "transfer/reply.h"

namespace tovan::bench {
namespace {

// Reads exactly `n` bytes into `buffer`; false when the line ends first.
bool read_exactly(int fd, std::uint8_t* buffer, std::size_t n)
{
    for (std::size_t got = 0; got < n;) {
        const ssize_t r = ::read(fd, buffer + got, n - got);
        // One read may return fewer bytes than asked for, so the loop goes on; 0 and an error both
        // end it.
        if (r <= 0)
            return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

bool accept(int fd)
{
    std::uint8_t frame[kFrameSize];
    make_reply(frame, kStatusAccepted, 0);
    return ::write(fd, frame, sizeof frame) == static_cast<ssize_t>(sizeof frame);
}

}  // namespace

NullDevice::~NullDevice()
{
    // With no slave descriptor left open the master reads as hung up, which
    // ends a download the host left unfinished.
    if (slave_ >= 0)
        ::close(slave_);
    if (thread_.joinable())
        thread_.join();
    if (master_ >= 0)
        ::close(master_);
}

int NullDevice::start()
{
    termios tio{};
    ::cfmakeraw(&tio);
    if (::openpty(&master_, &slave_, nullptr, &tio, nullptr) != 0)
        return -1;
    port_ = ::ttyname(slave_);
    thread_ = std::thread([this] { serve(); });
    return 0;
}

void NullDevice::serve()
{
    // One buffer serves the start frame, the blocks and the tail, so none of them may exceed
    // kBlockWire.
    std::vector<std::uint8_t> unit(kBlockWire);
    std::uint32_t download_length = 0;
    if (!read_exactly(master_, unit.data(), kFrameSize) ||
        parse_start_frame(unit.data(), kFrameSize, download_length) != StartFrameCheck::Valid)
        return;
    const std::optional<ImageLayout> layout = layout_from_download_length(download_length);
    if (!layout || !accept(master_))
        return;
    // The bound is inclusive because the tail follows the blocks: with 3 blocks, k = 0 to 2 read
    // kBlockWire bytes each and k = 3 reads the tail.
    for (std::uint32_t k = 0; k <= layout->blocks; ++k) {
        const std::size_t size = k < layout->blocks ? kBlockWire : layout->tail_wire_size();
        if (!read_exactly(master_, unit.data(), size) || !accept(master_))
            return;
    }
}

}  // namespace tovan::bench
