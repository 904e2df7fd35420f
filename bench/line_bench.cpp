// tovan-line-bench TOVAN_CLI TOVAN_SIM: runs tovan-cli against tovan-sim and
// prints five figures, each measured side by side in this one run and given
// as a ratio beside its target. Timings come from tovan-cli's own --trace
// timestamps (monotonic clock) or from the wall clock around the processes.
#include <algorithm>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/child_process.h"
#include "bench/json_field.h"
#include "bench/null_device.h"
#include "cli/info_command.h"

namespace {

namespace fs = std::filesystem;
using tovan::bench::ChildProcess;
using tovan::bench::field;
using tovan::bench::number_field;
using Clock = std::chrono::steady_clock;

std::string g_cli, g_sim;

struct Sim {
    ChildProcess process;
    std::string port;
};

std::unique_ptr<Sim> start_sim(unsigned baud)
{
    auto sim = std::make_unique<Sim>();
    std::vector<std::string> argv{g_sim};
    if (baud)
        argv.insert(argv.end(), {"--baud", std::to_string(baud)});
    if (sim->process.start(argv) != 0 || !sim->process.read_line(sim->port)) {
        std::fprintf(stderr, "tovan-line-bench: cannot start %s\n", g_sim.c_str());
        std::exit(1);
    }
    return sim;
}

struct CliRun {
    int status = -1;
    double wall_seconds = 0;   // the whole tovan-cli run
    double wire_span = 0;      // start frame written to last reply read (--trace)
    long max_rss_kib = 0;
};

// One tovan-cli send. With `stop_at_settle` the program is ended at its first
// settling wait: the transfer is over, and a wait adds neither bytes nor memory.
CliRun run_cli(const std::vector<std::string>& ports, const std::string& image, bool stop_at_settle)
{
    std::vector<std::string> argv{g_cli, "send", "--json", "--trace"};
    for (const std::string& port : ports)
        argv.insert(argv.end(), {"--port", port});
    argv.push_back(image);
    CliRun run;
    const auto begin = Clock::now();
    ChildProcess cli;
    if (cli.start(argv) != 0)
        return run;
    double first_write = -1, last_read = -1;
    for (std::string line; cli.read_line(line);) {
        const std::string event = field(line, "event");
        if (event == "write" && first_write < 0)
            first_write = number_field(line, "time");
        else if (event == "read")
            last_read = number_field(line, "time");
        else if (event == "settle" && stop_at_settle)
            cli.signal(SIGTERM);
    }
    run.status = cli.wait(run.max_rss_kib);
    run.wall_seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    run.wire_span = last_read - first_write;
    return run;
}

// Copies `bytes` bytes through a raw pseudo-terminal pair, host side to
// device side, in block-sized writes; the seconds it took.
double raw_copy_seconds(std::size_t bytes)
{
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return -1;
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    std::vector<std::uint8_t> block(tovan::kBlockWire, 0x5A);
    const auto begin = Clock::now();
    std::thread writer([&] {
        for (std::size_t sent = 0; sent < bytes;) {
            const ssize_t n = ::write(slave, block.data(), std::min(block.size(), bytes - sent));
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
    });
    std::vector<std::uint8_t> buffer(1 << 16);
    for (std::size_t got = 0; got < bytes;) {
        const ssize_t n = ::read(master, buffer.data(), buffer.size());
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    writer.join();
    ::close(master);
    ::close(slave);
    return seconds;
}

void write_random_file(const std::string& path, std::size_t size, unsigned seed)
{
    std::vector<char> bytes(size);
    std::mt19937 rng(seed);
    for (char& b : bytes)
        b = static_cast<char>(rng());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void print_figure(const char* name, double ratio, const char* target, bool met, const std::string& detail)
{
    std::printf("%-17s %8.3f   target %-10s %-6s %s\n", name, ratio, target, met ? "met" : "MISSED",
                detail.c_str());
    std::fflush(stdout);
}

std::string format(const char* pattern, double a, double b = 0, double c = 0)
{
    char text[256];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tovan-line-bench TOVAN_CLI TOVAN_SIM\n");
        return 2;
    }
    g_cli = argv[1];
    g_sim = argv[2];
    const fs::path dir = fs::temp_directory_path() / ("tovan-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string small = (dir / "1MiB.bin").string();
    const std::string large = (dir / "256MiB.bin").string();
    {
        write_random_file(small, 1 << 20, 1);
        std::ofstream(large).flush();
        fs::resize_file(large, 256ULL << 20);  // sparse: read as zeros
    }
    const auto layout = tovan::layout_for(1 << 20);
    const tovan::cli::DownloadTimes times = tovan::cli::download_times(*layout);

    // Host throughput: the unpaced download of a 32 MiB image against a raw
    // copy of the same bytes, alternated three times; the medians compared,
    // since one short run on a busy machine says little. The same download
    // against a device that does no work shows what share of the time is the
    // simulator's rather than tovan-cli's.
    {
        const std::string image = (dir / "32MiB.bin").string();
        write_random_file(image, 32 << 20, 2);
        const std::size_t sent = tovan::kFrameSize + tovan::layout_for(32 << 20)->download_length();
        std::vector<double> download, idle_device, raw;
        for (int round = 0; round < 3; ++round) {
            {
                auto sim = start_sim(0);
                download.push_back(run_cli({sim->port}, image, true).wire_span);
            }
            {
                tovan::bench::NullDevice device;
                if (device.start() != 0) {
                    std::fprintf(stderr, "tovan-line-bench: no pseudo-terminal for the idle device\n");
                    return 1;
                }
                idle_device.push_back(run_cli({device.port()}, image, true).wire_span);
            }
            raw.push_back(raw_copy_seconds(sent));
        }
        for (auto* times : {&download, &idle_device, &raw})
            std::sort(times->begin(), times->end());
        const double ratio = raw[1] / download[1];
        print_figure("host throughput", ratio, ">= 0.9", ratio >= 0.9,
                     format("download %.1f MB/s, raw pty copy %.1f MB/s (medians of 3, %.0f bytes)",
                            sent / download[1] / 1e6, sent / raw[1] / 1e6, static_cast<double>(sent)));
        const double share = idle_device[1] / download[1];
        print_figure("simulator speed", share, ">= 0.9", share >= 0.9,
                     format("download against a device doing no work %.1f MB/s, against tovan-sim %.1f MB/s",
                            sent / idle_device[1] / 1e6, sent / download[1] / 1e6));
        fs::remove(image);
    }

    // Memory: peak resident memory of tovan-cli for 1 MiB and 256 MiB.
    {
        long rss[2] = {};
        const std::string images[2] = {small, large};
        for (int i = 0; i < 2; ++i) {
            auto sim = start_sim(0);
            rss[i] = run_cli({sim->port}, images[i], true).max_rss_kib;
        }
        const double diff_mib = static_cast<double>(rss[1] - rss[0]) / 1024.0;
        print_figure("memory", diff_mib, "<= 1 MiB", diff_mib <= 1.0,
                     format("difference in MiB; peak RSS %.0f KiB (1 MiB image), %.0f KiB (256 MiB image)",
                            static_cast<double>(rss[0]), static_cast<double>(rss[1])));
    }

    // Line efficiency and many devices: paced at 115200 baud, real settling waits.
    double single_wall = 0;
    {
        auto sim = start_sim(tovan::cli::kLineBaud);
        const CliRun run = run_cli({sim->port}, small, false);
        single_wall = run.wall_seconds;
        const double ratio = run.wire_span / times.wire_seconds;
        print_figure("line efficiency", ratio, "<= 1.01", ratio <= 1.01,
                     format("start frame to last reply %.2f s, wire time %.2f s (%.0f bytes both ways)",
                            run.wire_span, times.wire_seconds, static_cast<double>(times.wire_bytes)));
        if (run.status != 0)
            std::printf("  (tovan-cli exit status %d)\n", run.status);
    }
    {
        std::vector<std::unique_ptr<Sim>> sims;
        std::vector<std::string> ports;
        for (int i = 0; i < 8; ++i) {
            sims.push_back(start_sim(tovan::cli::kLineBaud));
            ports.push_back(sims.back()->port);
        }
        const CliRun run = run_cli(ports, small, false);
        const double ratio = run.wall_seconds / single_wall;
        print_figure("many devices", ratio, "<= 1.05", ratio <= 1.05,
                     format("8 devices %.1f s, 1 device %.1f s (1 MiB each, settling included)", run.wall_seconds,
                            single_wall));
        if (run.status != 0)
            std::printf("  (tovan-cli exit status %d)\n", run.status);
    }
    fs::remove_all(dir);
    return 0;
}
