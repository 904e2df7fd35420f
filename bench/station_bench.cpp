// tovan-station-bench TOVAN_CLI [SLOTS] [PROCESSES]: `tovan-cli station` on a
// busy line PC. SLOTS USB adapters (32) in a fake device tree, beside 64
// virtual terminals as a real machine has; PROCESSES other processes (500)
// each holding 40 descriptors, in the real /proc. It measures the station's
// CPU while it waits (with no device, and with a device in every slot waiting
// to be taken out), how long after each plug-in and removal the station
// reports it (the arrival of its JSON event), and whether a device taken out
// and another put in under the same name 0.1 s later is ever missed.
// The device folder is on a tmpfs (/dev/shm), as /dev is: a node made anew
// gets a new inode there. Each device node is an empty file, which the
// station reports at once as "not a serial device" and then asks to remove.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/child_process.h"
#include "bench/json_field.h"
#include "tests/support/fake_ports.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tovan::bench::ChildProcess;
using tovan::bench::field;

constexpr int kDescriptors = 40;
constexpr double kIdleSeconds = 20;
constexpr auto kSwapGap = std::chrono::milliseconds(100);
// How long an event is waited for before it counts as missed.
constexpr auto kMissed = std::chrono::seconds(15);

// Processes that only hold descriptors, as on a busy desktop.
class OtherProcesses {
public:
    explicit OtherProcesses(int count)
    {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                for (int d = 0; d < kDescriptors; ++d)
                    ::open("/dev/null", O_RDONLY);
                ::pause();
                ::_exit(0);
            }
            if (pid > 0)
                pids_.push_back(pid);
        }
    }
    ~OtherProcesses()
    {
        for (const pid_t pid : pids_)
            ::kill(pid, SIGKILL);
        for (const pid_t pid : pids_)
            ::waitpid(pid, nullptr, 0);
    }

private:
    std::vector<pid_t> pids_;
};

// Nanoseconds on the CPU of every thread of `pid`, from the scheduler's count.
std::uint64_t cpu_ns(pid_t pid)
{
    std::uint64_t total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : fs::directory_iterator(tasks)) {
        std::ifstream in(task.path() / "schedstat");
        std::uint64_t ns = 0;
        in >> ns;
        total += ns;
    }
    return total;
}

// The station's JSON events as they arrive, with the time each arrived.
class Events {
public:
    explicit Events(ChildProcess& station)
        : reader_([this, &station] {
              for (std::string line; station.read_line(line);) {
                  std::lock_guard lock(mutex_);
                  lines_.push_back({line, Clock::now()});
                  changed_.notify_all();
              }
          })
    {
    }
    ~Events() { reader_.join(); }

    // How many events `event` of `port` have come so far.
    std::size_t count(const std::string& event, const std::string& port)
    {
        std::lock_guard lock(mutex_);
        return count_locked(event, port);
    }
    // The arrival of the `nth` event `event` of `port` (from 1), waited for;
    // nothing when it never came.
    std::optional<Clock::time_point> wait(const std::string& event, const std::string& port, std::size_t nth)
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, kMissed, [&] { return count_locked(event, port) >= nth; }))
            return std::nullopt;
        for (const auto& [line, when] : lines_) {
            if (field(line, "event") == event && field(line, "port") == port && --nth == 0)
                return when;
        }
        return std::nullopt;
    }

private:
    std::size_t count_locked(const std::string& event, const std::string& port) const
    {
        return std::count_if(lines_.begin(), lines_.end(), [&](const auto& entry) {
            return field(entry.first, "event") == event && field(entry.first, "port") == port;
        });
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<std::string, Clock::time_point>> lines_;
    std::thread reader_;
};

struct Latencies {
    std::vector<double> seconds;
    unsigned missed = 0;

    // The event `seen` (if it came) of a change made at `made`.
    void add(std::optional<Clock::time_point> seen, Clock::time_point made)
    {
        if (seen)
            seconds.push_back(std::chrono::duration<double>(*seen - made).count());
        else
            ++missed;
    }
    void print(const char* what)
    {
        std::sort(seconds.begin(), seconds.end());
        const double worst = seconds.empty() ? 0 : seconds.back();
        const double median = seconds.empty() ? 0 : seconds[seconds.size() / 2];
        std::printf("%-28s median %.3f s, worst %.3f s, missed %u of %zu (target: worst at most 0.6 s)\n", what,
                    median, worst, missed, seconds.size() + missed);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tovan-station-bench TOVAN_CLI [SLOTS] [PROCESSES]\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is measured
    const std::string cli = argv[1];
    const int slots = argc > 2 ? std::atoi(argv[2]) : 32;
    const int processes = argc > 3 ? std::atoi(argv[3]) : 500;
    if (fs::is_directory("/dev/shm"))
        ::setenv("TMPDIR", "/dev/shm", 1);

    tovan::test::FakePorts ports;
    for (int i = 0; i < 64; ++i)
        ports.add_virtual("tty" + std::to_string(i));
    const std::string image = ports.dev("image.bin");  // not a tty: never matched
    std::ofstream(image) << std::string(1000, 'x');
    const auto name = [](int n) { return "ttyUSB" + std::to_string(n); };
    const auto serial = [](int n) { return "SN" + std::to_string(n); };
    const auto bus = [](int n) { return "1-" + std::to_string(n + 1); };
    const auto plug = [&](int n) { ports.add_usb(name(n), "0403", "6001", serial(n), "ftdi_sio", bus(n)); };
    const auto unplug = [&](int n) { ports.remove_usb(name(n), serial(n), bus(n)); };

    const OtherProcesses others(processes);
    const tovan::DiscoveryRoots roots = ports.roots();
    ChildProcess station;
    if (station.start({cli, "station", "--json", "--image", image, "--match", ports.dev("ttyUSB*"), "--sysfs-root",
                       roots.sysfs, "--dev-root", roots.dev}) != 0) {
        std::fprintf(stderr, "tovan-station-bench: cannot start %s\n", cli.c_str());
        return 1;
    }
    Events events(station);
    std::printf("station: %d slots, %d other processes holding %d descriptors each\n", slots, processes,
                kDescriptors);

    // The station's CPU while nothing changes, from past the device folder's
    // last change.
    const auto idle = [&](const char* what) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const std::uint64_t from = cpu_ns(station.pid());
        std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
        const double share = (cpu_ns(station.pid()) - from) / 1e9 / kIdleSeconds;
        std::printf("%-28s %.3f%% of one core over %.0f s (target: at most 0.1%%)\n", what, share * 100,
                    kIdleSeconds);
    };
    idle("idle CPU, no device");

    // Each change at a random moment between two of the station's looks.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> phase_ms(0, 500);
    const auto pause = [&] { std::this_thread::sleep_for(std::chrono::milliseconds(phase_ms(random))); };
    Latencies plugged, removed;
    for (int n = 0; n < slots; ++n) {
        pause();
        plug(n);  // the node comes last
        const Clock::time_point made = Clock::now();
        plugged.add(events.wait("appeared", ports.dev(name(n)), 1), made);
        events.wait("done", ports.dev(name(n)), 1);
    }
    plugged.print("noticed plugged in");
    idle("idle CPU, every slot full");
    for (int n = 0; n < slots; ++n) {
        pause();
        const Clock::time_point made = Clock::now();
        unplug(n);  // the node goes first
        removed.add(events.wait("removed", ports.dev(name(n)), 1), made);
    }
    removed.print("noticed taken out");

    // Swaps: out, and another in under the same name 0.1 s later.
    for (int n = 0; n < slots; ++n) {
        plug(n);
        events.wait("done", ports.dev(name(n)), 2);
    }
    unsigned missed = 0;
    for (int n = 0; n < slots; ++n) {
        pause();
        unplug(n);
        std::this_thread::sleep_for(kSwapGap);
        plug(n);
        missed += !events.wait("appeared", ports.dev(name(n)), 3);
    }
    std::printf("%-28s %u missed of %d (target: none)\n", "swaps 0.1 s apart", missed, slots);

    station.signal(SIGINT);
    return station.wait() == 130 ? 0 : 1;
}
