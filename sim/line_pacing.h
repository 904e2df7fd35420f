// Line pacing: ten bits a byte at the configured rate, both ways. The receive
// clock follows the host's bytes as a draining UART would; each reply goes on
// the line after whatever came before it.
#pragma once
#include <cstddef>

#include "sim/monotonic_clock.h"

namespace tovan::sim {

class LinePacing {
public:
    // 0: unpaced.
    explicit LinePacing(unsigned baud) : baud_(baud) {}

    bool paced() const { return baud_ != 0; }
    // Bytes to read at once: about 10 ms of line time when paced, so the
    // host's writes are throttled; as much as there is when unpaced.
    std::size_t read_chunk() const;
    // The time `n` bytes take on the line.
    Nanos line_time(std::size_t n) const;
    // When `n` bytes read at `now` have come off the line. Bytes that were
    // already waiting followed the previous ones without a gap, however late
    // the reader woke; bytes that had to be `waited` for start the clock anew.
    Nanos received(std::size_t n, bool waited, Nanos now);
    // When `n` reply bytes sent at `now` have gone onto the line.
    Nanos sent(std::size_t n, Nanos now);

private:
    unsigned baud_;
    Nanos rx_clock_ = 0;  // when the last byte read was off the line
    Nanos tx_clock_ = 0;  // when the last byte sent was on the line
};

}  // namespace tovan::sim
