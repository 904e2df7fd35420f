// tovan-cli's command line: the command and its options, checked.
#pragma once
#include <string>
#include <vector>

#include "platform/port_listing.h"
#include "cli/port_selector.h"

namespace tovan::cli {

enum class Command { Help, Version, Send, Info, Ports };

struct CommandLine {
    Command command = Command::Help;
    std::vector<PortRequest> ports;  // send
    std::string image;               // send, info
    bool quiet = false;
    bool json = false;
    bool trace = false;
    bool trace_crc = false;
    DiscoveryRoots roots;
};

// 0, or -1 with `error` naming what is wrong.
int parse_command_line(int argc, const char* const* argv, CommandLine& line, std::string& error);

}  // namespace tovan::cli
