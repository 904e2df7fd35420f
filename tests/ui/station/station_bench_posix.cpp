/*
 * Backs each device number with a simulator on a pseudo-terminal, published as a USB serial port
 * in a fake device tree. A plug builds the simulator's settings from the number, starts it and
 * links its terminal into the tree, where the station discovers it through roots(). Queries about
 * images and downloads go straight to that number's simulator, while names are computed from the
 * number alone.
 */
#include "station_bench.h"

#include <map>

#include "tests/support/fake_ports.h"
#include "tests/support/serving_device.h"

namespace tovan::test {

namespace {

sim::SimConfig config_of(unsigned n)
{
    sim::SimConfig config;
    config.keep_serving = true;
    config.keep_image = true;
    config.idle_ms = 200;
    const auto refuse = [&](std::uint16_t code) {
        sim::Fault f;
        f.kind = sim::Fault::Kind::Refuse;
        f.refusal_code = code;
        // Faults are keyed by unit: unit 0 is the start frame, so key 1 refuses the first block.
        config.faults[1] = f;
    };
    switch (n) {
    case 0: config.baud = 9600; break;
    case 2: case 12: refuse(2); break;
    case 13: refuse(5); break;
    case 4: case 18: config.baud = 460800; break;
    case 15: config.baud = 4800; break;
    default: break;
    }
    return config;
}

}  // namespace

struct StationBench::State {
    FakePorts ports;
    // Declared after ports, so destroyed first: the simulators go before the tree that links to
    // them.
    std::map<unsigned, ServingDevice> devices;
    static std::string name(unsigned n) { return "ttyUSB" + std::to_string(n); }
    static std::string serial(unsigned n) { return "SN" + std::to_string(n); }
    static std::string bus_port(unsigned n) { return "1-" + std::to_string(n + 1); }
};

StationBench::StationBench() : state_(std::make_unique<State>()) {}
StationBench::~StationBench() = default;

bool StationBench::ready() const { return true; }

// A fresh device each time, as a new one put in the fixture.
void StationBench::plug(unsigned n)
{
    ServingDevice& device = state_->devices[n];
    // Started before the port is added, since the tree needs its slave path; on failure no port
    // appears.
    if (device.start(config_of(n)) != 0)
        return;
    state_->ports.add_usb(State::name(n), "0403", "6001", State::serial(n), "ftdi_sio", State::bus_port(n),
                          device->slave_path());
}

bool StationBench::plug_held(unsigned n, int pid, const std::string& command)
{
    // Held before the plug, so the station cannot find the port free in between.
    state_->ports.hold(pid, command, State::name(n));
    plug(n);
    return true;
}

void StationBench::release_holder(int pid) { state_->ports.release(pid); }

void StationBench::unplug(unsigned n)
{
    state_->ports.remove_usb(State::name(n), State::serial(n), State::bus_port(n));
    state_->devices[n].stop();
}

std::string StationBench::port(unsigned n) const { return state_->ports.dev(State::name(n)); }

std::string StationBench::tile_name(unsigned n) const { return State::name(n); }

std::string StationBench::list_entry(unsigned n) const
{
    // Repeats the vendor and product ids given in plug(); device 3 ends in "(usb 0403:6001 SN3)".
    // Change both together.
    return port(n) + " (usb 0403:6001 " + State::serial(n) + ")";
}

std::string StationBench::patterns() const { return state_->ports.dev("ttyUSB*"); }

DiscoveryRoots StationBench::roots() const { return state_->ports.roots(); }

std::vector<std::uint8_t> StationBench::last_image(unsigned n) const { return state_->devices[n]->last_image(); }

unsigned StationBench::downloads(unsigned n) const
{
    return static_cast<unsigned>(state_->devices[n]->records().size());
}

std::uint64_t StationBench::bytes_received(unsigned n) const { return state_->devices[n]->bytes_received(); }

}  // namespace tovan::test
