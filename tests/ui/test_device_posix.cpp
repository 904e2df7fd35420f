/*
 * Starting, stopping and reading the last image act on one ServingDevice, kept behind the state
 * pointer so that the header needs no include for it.
 */
#include "test_device.h"

#include "tests/support/serving_device.h"

namespace tovan::test {

struct TestDevice::State {
    ServingDevice device;
};

TestDevice::TestDevice() : state_(std::make_unique<State>()) {}
// Defaulted here because unique_ptr needs State complete to delete it.
TestDevice::~TestDevice() = default;

int TestDevice::start() { return state_->device.start(); }

void TestDevice::stop() { state_->device.stop(); }

std::string TestDevice::port() const { return state_->device->slave_path(); }

std::vector<std::uint8_t> TestDevice::last_image() const { return state_->device->last_image(); }

}  // namespace tovan::test
