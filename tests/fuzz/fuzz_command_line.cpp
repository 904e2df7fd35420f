// tovan-cli's command line: the input is its arguments, NUL-separated. A
// rejected line must say why; an accepted one must parse again, written out
// in one canonical spelling, to the very same command line.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "finding.h"
#include "nul_fields.h"
#include "transfer/sha256.h"

using namespace tovan::cli;
using tovan::Failure;
using tovan::station::PortRequest;

namespace {

// Puts the program name in front, so the fuzzed arguments start at argv[1] and an empty list still
// gives an argc of 1. The pointers in argv borrow from args, which must stay alive and unchanged
// during the call.
int parse(const std::vector<std::string>& args, CommandLine& line, Failure& failure)
{
    std::vector<const char*> argv{"tovan-cli"};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    return parse_command_line(static_cast<int>(argv.size()), argv.data(), line, failure);
}

// Writes the options in one fixed order, whatever order the input had. Each value is joined to its
// option by "=", so one that begins with "-" cannot stand as an argument of its own.
std::vector<std::string> canonical(const CommandLine& line)
{
    switch (line.command) {
    case Command::Help: return {"--help"};
    case Command::Version: return {"--version"};
    case Command::Send: break;
    case Command::Info: break;
    case Command::Ports: break;
    case Command::Station: break;
    }
    const bool station = line.command == Command::Station;
    std::vector<std::string> args{line.command == Command::Send   ? "send"
                                  : line.command == Command::Info ? "info"
                                  : station                       ? "station"
                                                                  : "ports"};
    if (line.json)
        args.push_back("--json");
    if (line.quiet)
        args.push_back("--quiet");
    // One flag stands for both fields: with trace and trace_crc set only "--trace-crc" is written,
    // and same() then requires the second parse to set both again.
    if (line.trace)
        args.push_back(line.trace_crc ? "--trace-crc" : "--trace");
    // The command decides how all_matching is spelled: text "X" becomes "--match=X" for station
    // and "--all-matching=X" for the others.
    const char* matching = station ? "--match=" : "--all-matching=";
    for (const PortRequest& port : line.ports)
        args.push_back((port.all_matching ? matching : "--port=") + port.text);
    if (!line.log.empty())
        args.push_back("--log=" + line.log);
    if (line.expect_sha256)
        args.push_back("--expect-sha256=" + tovan::sha256_hex(*line.expect_sha256));
    // The roots are written even when the input named none, so the second parse is given the first
    // one's values outright.
    args.push_back("--sysfs-root=" + line.roots.sysfs);
    args.push_back("--dev-root=" + line.roots.dev);
    args.push_back("--proc-root=" + line.roots.proc);
    if (station) {
        args.push_back("--image=" + line.image);
    } else if (line.command != Command::Ports) {
        // The "--" keeps an image named like an option, such as "--json", a plain argument.
        args.push_back("--");
        args.push_back(line.image);
    }
    return args;
}

// Help and version use nothing but the command.
bool same(const CommandLine& a, const CommandLine& b)
{
    if (a.command == Command::Help || a.command == Command::Version)
        return a.command == b.command;
    // Must come before the loop, which indexes b.ports by the size of a.ports.
    if (a.ports.size() != b.ports.size())
        return false;
    for (std::size_t i = 0; i < a.ports.size(); ++i)
        if (a.ports[i].text != b.ports[i].text || a.ports[i].all_matching != b.ports[i].all_matching)
            return false;
    return a.command == b.command && a.image == b.image && a.quiet == b.quiet && a.json == b.json &&
           a.trace == b.trace && a.trace_crc == b.trace_crc && a.roots.sysfs == b.roots.sysfs &&
           a.roots.dev == b.roots.dev && a.roots.proc == b.roots.proc && a.log == b.log &&
           a.expect_sha256 == b.expect_sha256;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> args;
    if (size > 0)
        args = tovan::fuzz::nul_fields(data, size);
    CommandLine line;
    Failure failure;
    if (parse(args, line, failure) != 0) {
        FUZZ_CHECK(!failure.message.empty());
        return 0;
    }
    FUZZ_CHECK(failure.message.empty());
    // canonical() relies on this: it looks at trace_crc only when trace is set, so trace_crc alone
    // would be lost.
    FUZZ_CHECK(line.trace || !line.trace_crc);
    if (line.command == Command::Send || line.command == Command::Station)
        FUZZ_CHECK(!line.ports.empty());
    for (const PortRequest& port : line.ports)
        FUZZ_CHECK(!port.text.empty());

    // A fresh object, so that an option lost in the rewriting shows up as a difference instead of
    // keeping its first value.
    CommandLine again;
    FUZZ_CHECK(parse(canonical(line), again, failure) == 0);
    FUZZ_CHECK(same(line, again));
    return 0;
}
