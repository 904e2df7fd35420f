// tovan-cli's command line: the command and its options, checked.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "transfer/sha256.h"

#include "platform/failure.h"
#include "platform/port_listing.h"
#include "station/port_selector.h"

namespace tovan::cli {

enum class Command { Help, Version, Send, Info, Ports, Station, LogVerify, LogSummary };

struct CommandLine {
    Command command = Command::Help;
    std::vector<station::PortRequest> ports;  // send; station's --port and --match (as all_matching)
    std::string image;               // send, info, station
    std::string log;                 // send, station: --log
    std::optional<Sha256Digest> expect_sha256;  // send, station
    bool quiet = false;
    bool json = false;
    bool trace = false;
    bool trace_crc = false;
    DiscoveryRoots roots;
    std::vector<std::string> logs;       // log verify (one), log summary
    std::optional<Sha256Digest> head;    // log verify: --head
    std::string html;                    // log summary: --html
};

// 0, or -1 with `failure` naming what is wrong.
[[nodiscard]] int parse_command_line(int argc, const char* const* argv, CommandLine& line, Failure& failure);

}  // namespace tovan::cli
