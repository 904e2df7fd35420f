/*
 * Reaches a simulator that runs on its own, through a port name and a file path taken from the
 * environment. Starting fails with -1 if either is empty, and otherwise only clears the saved
 * file; stopping does nothing.
 */
#include "test_device.h"

#include <filesystem>

#include "platform/windows_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_env.h"

namespace tovan::test {

// TOVAN_TEST_SIM_PORT names the port, TOVAN_TEST_SIM_SAVE the file where the
// simulator keeps each image it received.
struct TestDevice::State {
    std::string port = env("TOVAN_TEST_SIM_PORT");
    std::filesystem::path saved = wide_from_utf8(env("TOVAN_TEST_SIM_SAVE"));
};

TestDevice::TestDevice() : state_(std::make_unique<State>()) {}
TestDevice::~TestDevice() = default;

int TestDevice::start()
{
    if (state_->port.empty() || state_->saved.empty())
        return -1;
    std::error_code ignored;
    // An image left by an earlier test would otherwise be read back as this one's.
    std::filesystem::remove(state_->saved, ignored);
    return 0;
}

void TestDevice::stop() {}

std::string TestDevice::port() const { return state_->port; }

std::vector<std::uint8_t> TestDevice::last_image() const { return file_bytes(state_->saved); }

}  // namespace tovan::test
