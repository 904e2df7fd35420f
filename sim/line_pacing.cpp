/*
 * Keeps one clock per direction and turns byte counts into the times at which callers may go on.
 */
#include "sim/line_pacing.h"

#include <algorithm>

namespace tovan::sim {

std::size_t LinePacing::read_chunk() const
{
    return paced() ? std::max<std::size_t>(64, baud_ / 1000) : 65536;
}

Nanos LinePacing::line_time(std::size_t n) const
{
    // Needs a paced line, as baud_ is the divisor. 8 bytes at 9600 baud take 8,333,333 ns.
    return static_cast<Nanos>(n) * 10 * kNanosPerSecond / baud_;
}

Nanos LinePacing::received(std::size_t n, bool waited, Nanos now)
{
    const Nanos from = waited ? std::max(rx_clock_, now) : rx_clock_;
    rx_clock_ = from + line_time(n);
    return rx_clock_;
}

Nanos LinePacing::sent(std::size_t n, Nanos now)
{
    tx_clock_ = std::max({tx_clock_, rx_clock_, now}) + line_time(n);
    return tx_clock_;
}

}  // namespace tovan::sim
