// The image and the port opened by a process that has no file handle left:
// each is run in a child whose RLIMIT_NOFILE is lowered to the descriptors it
// already holds. (Run as a whole program under the sanitizers, such a child
// fails in the sanitizers' own checks, which need descriptors of their own.)
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/serial_line.h"
#include "res/texts.h"
#include "station/device_result.h"
#include "station/failure_hint.h"
#include "tests/support/file_bytes.h"
#include "tests/support/pty_pair.h"
#include "tests/support/random_bytes.h"
#include "text/text_fill.h"
#include "transfer/port_setup.h"

namespace tovan::station {
namespace {

namespace fs = std::filesystem;

// What `run` returns when called in a child process that cannot open one
// more file.
std::string without_a_file_left(const std::function<std::string()>& run)
{
    int result[2];
    if (::pipe(result) != 0)
        return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The lowest free descriptor: a limit there leaves no room for another.
        const int lowest = ::dup(result[1]);
        ::close(lowest);
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(lowest);
        ::setrlimit(RLIMIT_NOFILE, &limit);
        const std::string text = run();
        [[maybe_unused]] const ssize_t n = ::write(result[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(result[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(result[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(result[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return text;
}

TEST(TooManyOpenFiles, TheImageAndThePortSayToRaiseTheLimit)
{
    const fs::path dir = fs::temp_directory_path() / ("tovan-open-files-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string image = (dir / "image.bin").string();
    test::write_file(image, test::random_bytes(1000, 5));
    // A port that opens: no device needs to answer on it. (No thread may run
    // beside the children's fork.)
    const test::PtyPair pty;
    ASSERT_FALSE(pty.slave.empty());
    const std::string& port = pty.slave;

    const std::string image_hint = without_a_file_left([&] {
        Failure failure;
        return check_image(image, nullptr, failure) == 0 ? std::string("opened") : station::image_hint(image, failure);
    });
    EXPECT_EQ(image_hint, fill_text(text::kHintTooManyOpen, {image}));

    const std::string port_hint = without_a_file_left([&] {
        SerialLine line;
        DeviceResult result;
        result.port = port;
        result.port_failed = open_port(line, port, result.port_failure) != 0;
        return failure_hint(result, image, DiscoveryRoots{}) + " | exit " + std::to_string(result.exit_code());
    });
    EXPECT_EQ(port_hint, fill_text(text::kHintTooManyOpen, {port}) + " | exit 3");

    fs::remove_all(dir);
}

}  // namespace
}  // namespace tovan::station
