// A simulated device serving downloads on its own thread, for tests that play
// the host side in-process.
#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <thread>

#include "sim/device_sim.h"

namespace tovan::test {

class ServingDevice {
public:
    ~ServingDevice() { stop(); }

    // Starts a fresh device with these faults (the one before is stopped),
    // paced at `baud` when not 0, keeping each completed image for the test
    // to compare with what it sent. 0, or -1 when no pseudo-terminal could be
    // made.
    int start(std::map<unsigned, sim::Fault> faults = {}, unsigned baud = 0)
    {
        sim::SimConfig config;
        config.faults = std::move(faults);
        config.baud = baud;
        config.idle_ms = 200;
        config.keep_image = true;
        return start(std::move(config));
    }

    // The same, with the whole configuration given.
    int start(sim::SimConfig config)
    {
        stop();
        status_ = -1;
        device_ = std::make_unique<sim::DeviceSim>(std::move(config));
        if (device_->open() != 0)
            return -1;
        serving_ = std::thread([this] { status_ = device_->run(); });
        return 0;
    }

    // Waits until the device has ended by itself; its run() status.
    int wait()
    {
        if (serving_.joinable())
            serving_.join();
        return status_;
    }

    // Makes the device end now; its run() status.
    int stop()
    {
        if (device_)
            device_->stop();
        return wait();
    }

    // Waits until the device has received more than `bytes` bytes, so that the
    // host is writing what comes after them; false when that does not happen
    // within `guard_ms`, a guard against a hang and never a speed requirement.
    bool wait_received_more_than(std::uint64_t bytes, int guard_ms) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(guard_ms);
        while (device_->bytes_received() <= bytes) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    sim::DeviceSim* operator->() const { return device_.get(); }

private:
    std::unique_ptr<sim::DeviceSim> device_;
    std::thread serving_;
    int status_ = -1;
};

}  // namespace tovan::test
