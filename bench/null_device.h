// A device that does no work: on a pseudo-terminal of its own thread it
// takes each unit's bytes as they come and accepts it, checking and keeping
// nothing. What tovan-cli reaches against it is the most any device allows on
// a pty, the yardstick for what the simulator costs.
#pragma once
#include <string>
#include <thread>

namespace tovan::bench {

class NullDevice {
public:
    ~NullDevice();
    // Opens the pseudo-terminal and starts serving one download. 0 or -1.
    int start();
    const std::string& port() const { return port_; }

private:
    void serve();

    int master_ = -1;
    int slave_ = -1;  // keeps the line up and raw while the bench runs
    std::string port_;
    std::thread thread_;
};

}  // namespace tovan::bench
