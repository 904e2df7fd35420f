// The device the desktop scenarios send to: the simulator serving downloads,
// on a pseudo-terminal of its own (POSIX) or behind the COM port that
// scripts/test-windows links to one (Windows).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tovan::test {

class TestDevice {
public:
    TestDevice();
    ~TestDevice();
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    // A fresh device with no image received yet. 0, or -1 when none can be had.
    int start();
    void stop();
    // The port name that reaches it.
    std::string port() const;
    // The last whole image it received; empty when none.
    std::vector<std::uint8_t> last_image() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tovan::test
