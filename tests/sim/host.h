// The host end for the simulator's tests: plain POSIX calls on a terminal, and
// the units of a download built from an image.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/random_bytes.h"
#include "transfer/protocol.h"
#include "transfer/reply.h"

namespace tovan::sim::test {

using Bytes = std::vector<std::uint8_t>;
using tovan::test::random_bytes;

// A fresh folder under /tmp, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        char name[] = "/tmp/tovan-sim-test-XXXXXX";
        if (::mkdtemp(name))
            path = name;
    }
    ~TempDir()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// True when something is at `path`, even a dangling link.
inline bool exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A guard against a test hanging on a broken sim; never a speed requirement.
inline constexpr int kGuardMs = 10000;

// The start frame, then every block of `image`, CRCs sealed.
inline std::vector<Bytes> make_units(const Bytes& image)
{
    const ImageLayout layout = *layout_for(image.size());
    const auto start = make_start_frame(layout);
    std::vector<Bytes> units{Bytes(start.begin(), start.end())};
    const std::uint8_t* p = image.data();
    const auto add_sectors = [&](Bytes& unit, std::size_t count, std::size_t size) {
        for (std::size_t i = 0; i < count; ++i, p += size) {
            const std::size_t at = unit.size();
            unit.resize(at + size + 2);
            std::copy(p, p + size, unit.begin() + static_cast<std::ptrdiff_t>(at));
            seal_sector(unit.data() + at, size);
        }
    };
    for (std::uint32_t b = 0; b < layout.blocks; ++b) {
        units.emplace_back();
        add_sectors(units.back(), kSectorsPerBlock, kSectorData);
    }
    units.emplace_back();
    add_sectors(units.back(), layout.tail_sectors, kSectorData);
    add_sectors(units.back(), 1, layout.partial);
    return units;
}

inline Bytes reply_frame(std::uint8_t status, std::uint16_t code)
{
    Bytes frame(kFrameSize);
    make_reply(frame.data(), status, code);
    return frame;
}

inline const Bytes kAccept = reply_frame(kStatusAccepted, 0);

// What the host saw after a unit: the reply bytes, and whether the line hung up.
struct Observed {
    Bytes bytes;
    bool hung_up = false;
};

class Host {
public:
    // Opens the terminal at `path` and makes it raw.
    explicit Host(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY))
    {
        termios tio{};
        if (fd_ >= 0 && ::tcgetattr(fd_, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(fd_, TCSANOW, &tio);
        }
    }
    // Takes over `fd` as it is: a pseudo-terminal's master, whose settings
    // are the slave's and belong to the device side.
    explicit Host(int fd) : fd_(fd) {}
    ~Host()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    bool send(const Bytes& data) const
    {
        std::size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Reads up to one reply frame: waits up to `first_ms` for its first byte,
    // then stops early after `gap_ms` without one, or on a hang-up.
    Observed receive(int first_ms = kGuardMs, int gap_ms = kGuardMs) const
    {
        Observed seen;
        std::uint8_t buf[kFrameSize];
        while (seen.bytes.size() < kFrameSize) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, seen.bytes.empty() ? first_ms : gap_ms) <= 0)
                break;
            if (p.revents & (POLLHUP | POLLERR)) {
                seen.hung_up = true;
                break;
            }
            const ssize_t n = ::read(fd_, buf, kFrameSize - seen.bytes.size());
            if (n <= 0) {
                seen.hung_up = true;
                break;
            }
            seen.bytes.insert(seen.bytes.end(), buf, buf + n);
        }
        return seen;
    }

    // Sends the units one by one, each after the previous one's accept; true
    // when all were accepted.
    bool deliver(const std::vector<Bytes>& units, std::size_t from = 0,
                 std::size_t to = SIZE_MAX) const
    {
        for (std::size_t i = from; i < units.size() && i < to; ++i)
            if (!send(units[i]) || receive().bytes != kAccept)
                return false;
        return true;
    }

private:
    int fd_ = -1;
};

}  // namespace tovan::sim::test
