// A simulated device serving downloads on its own thread, for tests that play
// the host side in-process.
#pragma once
#include <map>
#include <memory>
#include <thread>

#include "sim/device_sim.h"

namespace tovan::testing {

class ServingDevice {
public:
    ~ServingDevice() { stop(); }

    // Starts a fresh device with these faults (the one before is stopped),
    // paced at `baud` when not 0. 0, or -1 when no pseudo-terminal could be made.
    int start(std::map<unsigned, sim::Fault> faults = {}, unsigned baud = 0)
    {
        sim::SimConfig config;
        config.faults = std::move(faults);
        config.baud = baud;
        config.idle_ms = 200;
        return start(std::move(config));
    }

    // The same, with the whole configuration given. The device keeps each
    // completed image, for the test to compare with what it sent.
    int start(sim::SimConfig config)
    {
        stop();
        config.keep_image = true;
        device_ = std::make_unique<sim::DeviceSim>(std::move(config));
        if (device_->open() != 0)
            return -1;
        serving_ = std::thread([this] { status_ = device_->run(); });
        return 0;
    }

    // Waits until the device has ended its download; its run() status.
    int wait()
    {
        if (serving_.joinable())
            serving_.join();
        return status_;
    }

    void stop()
    {
        if (device_)
            device_->stop();
        wait();
    }

    sim::DeviceSim* operator->() const { return device_.get(); }

private:
    std::unique_ptr<sim::DeviceSim> device_;
    std::thread serving_;
    int status_ = -1;
};

}  // namespace tovan::testing
