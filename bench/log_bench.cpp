// tovan-cli log verify and log summary on a log of 1,000,000 records (a
// chained JSON lines log, start and end records paired), timed as a user
// runs them, beside the SHA-256 of the same bytes alone: the share of the
// verify time that hashing takes.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "bench/child_process.h"
#include "tests/support/chained_log.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr std::uint64_t kRecords = 1000000;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs `args` to its end; the wall time in seconds, or -1 when it failed.
double timed_run(const std::vector<std::string>& args, long& max_rss_kib)
{
    tovan::bench::ChildProcess child;
    const Clock::time_point start = Clock::now();
    if (child.start(args) != 0)
        return -1;
    for (std::string line; child.read_line(line);) {
    }
    const int status = child.wait(max_rss_kib);
    return status == 0 ? seconds_since(start) : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tovan-log-bench TOVAN_CLI\n");
        return 2;
    }
    const std::string cli = argv[1];
    const fs::path dir = fs::temp_directory_path() / ("tovan-log-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path path = dir / "line.jsonl";

    // Written line by line, each chained to the one before.
    std::uint64_t bytes = 0;
    std::string head;
    {
        tovan::test::ChainedLog log(false);
        std::ofstream out(path, std::ios::binary);
        std::string prev = tovan::test::kZeroHash;
        for (std::uint64_t seq = 1; seq <= kRecords; ++seq) {
            tovan::test::FixtureRecord record;
            if (seq % 2) {
                record.outcome = "started";
                record.end.clear();
            } else {
                record.started = seq - 1;
            }
            record.port = "/dev/ttyUSB" + std::to_string(seq / 2 % 32);
            const std::string line = log.record_line(record, seq, prev);
            out << line << '\n';
            bytes += line.size() + 1;
            prev = tovan::test::line_sha256(line);
        }
        head = prev;
    }

    // SHA-256 alone over the same bytes, a line at a time as verify hashes them.
    double hash_seconds = 0;
    {
        std::ifstream in(path, std::ios::binary);
        const Clock::time_point start = Clock::now();
        for (std::string line; std::getline(in, line);)
            (void)tovan::test::line_sha256(line);
        hash_seconds = seconds_since(start);
    }

    long verify_rss = 0, summary_rss = 0;
    const double verify = timed_run({cli, "log", "verify", path.string(), "--head", head}, verify_rss);
    const double summary = timed_run({cli, "log", "summary", path.string()}, summary_rss);
    fs::remove_all(dir);
    if (verify < 0 || summary < 0) {
        std::fprintf(stderr, "tovan-log-bench: tovan-cli failed\n");
        return 1;
    }
    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("log of %llu records, %.0f MB\n", static_cast<unsigned long long>(kRecords), mb);
    std::printf("log verify --head      %6.2f s  %6.1f MB/s  peak %ld KiB\n", verify, mb / verify, verify_rss);
    std::printf("log summary            %6.2f s  %6.1f MB/s  peak %ld KiB\n", summary, mb / summary, summary_rss);
    std::printf("SHA-256 of every line  %6.2f s  %6.1f MB/s  (%.0f%% of verify)\n", hash_seconds, mb / hash_seconds,
                100.0 * hash_seconds / verify);
    return 0;
}
