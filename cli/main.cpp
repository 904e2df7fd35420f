// tovan-cli: sends an update image to devices on serial ports, lists the
// ports present, tells how an image goes on the wire, and reads device logs.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/info_command.h"
#include "cli/log_summary_command.h"
#include "cli/log_verify_command.h"
#include "cli/ports_command.h"
#include "cli/send_command.h"
#include "cli/station_command.h"
#include "platform/console.h"
#include "platform/line_stop.h"
#include "platform/standard_streams.h"
#include "platform/stop_source.h"
#include "res/texts.h"
#include "station/exit_codes.h"
#include "station/stop_request.h"
#include "text/outside_text.h"
#include "text/text_fill.h"

namespace {

using namespace tovan;
using namespace tovan::cli;
using station::DeviceMatch;
using station::ExitCode;
using station::parse_match;
using station::PortRequest;
using station::StopRequest;
using station::kExitCompleted;
using station::kExitHungUp;
using station::kExitInterrupted;
using station::kExitTerminated;
using station::kExitUsage;

static_assert(kExitInterrupted == kStopInterrupted && kExitTerminated == kStopTerminated &&
              kExitHungUp == kStopHungUp);

// Windows gives a program 5 s after a close, logoff or shutdown event.
constexpr unsigned kSystemEndLimitMs = 4500;

// The first stop request from the system asks every download to stop after
// the unit on the wire (on Windows a call on a line whose bytes stop moving
// is cut short); a second ends the program. Without the source the signals keep their default action.
void stop_on_request(StopSource& source, StopRequest& stop)
{
    // Closing the console, logging off or shutting down is a stop too; the
    // system is held until the records are written, or told what was cut.
    source.hold_system_end(kSystemEndLimitMs, [] { print_text(stderr, "%s\n", text::kCliEndedBySystem); });
    (void)source.listen(SecondStop::Ends, [&stop](int status) {
        stop.request(static_cast<ExitCode>(status));
        stop_serial_lines();
    });
}

int usage_error(const std::string& what)
{
    print_text(stderr, "tovan-cli: %s\n\n%s", outside_text(what, LineEnds::Keep).c_str(), tovan::text::kCliUsage);
    return kExitUsage;
}

OutputMode output_mode(const CommandLine& line)
{
    if (line.json)
        return OutputMode::Json;
    if (line.quiet)
        return OutputMode::Quiet;
    return takes_control_sequences(stdout) ? OutputMode::Terminal : OutputMode::Plain;
}

int send(const CommandLine& line)
{
    SendOptions options;
    options.ports = line.ports;
    options.image = line.image;
    options.mode = output_mode(line);
    options.trace = {line.trace, line.trace_crc};
    options.roots = line.roots;
    options.log = line.log;
    options.expected = line.expect_sha256;
    options.version = TOVAN_VERSION;
    StopRequest stop;
    StopSource source;
    stop_on_request(source, stop);
    return run_send(options, SendIo{}, stop);
}

int start_station(const CommandLine& line)
{
    StationOptions options;
    for (const PortRequest& request : line.ports) {
        if (!request.all_matching) {
            options.ports.push_back(request.text);
            continue;
        }
        DeviceMatch match;
        if (parse_match(request.text, match) != 0)
            return usage_error(fill_text(text::kCliBadSelector, {request.text}));
        options.matches.push_back(match);
    }
    options.image = line.image;
    options.log = line.log;
    options.expected = line.expect_sha256;
    options.mode = line.json ? OutputMode::Json : takes_control_sequences(stdout) ? OutputMode::Terminal : OutputMode::Plain;
    options.roots = line.roots;
    options.version = TOVAN_VERSION;
    StopRequest stop;
    StopSource source;
    stop_on_request(source, stop);
    return run_station(options, StationIo{}, stop);
}

int run(int argc, char** argv)
{
    const std::vector<std::string> args = utf8_arguments(argc, argv);
    std::vector<const char*> arg_pointers;
    for (const std::string& arg : args)
        arg_pointers.push_back(arg.c_str());
    CommandLine line;
    Failure failure;
    if (parse_command_line(static_cast<int>(arg_pointers.size()), arg_pointers.data(), line, failure) != 0)
        return usage_error(failure.message);
    switch (line.command) {
    case Command::Help:
        write_text(stdout, tovan::text::kCliUsage);
        return kExitCompleted;
    case Command::Version: print_text(stdout, "tovan-cli %s\n", TOVAN_VERSION); return kExitCompleted;
    case Command::Send: return send(line);
    case Command::Info: return run_info(line.image, line.json, stdout, stderr);
    case Command::Ports: return run_ports(line.roots, line.json, stdout, stderr);
    case Command::Station: return start_station(line);
    case Command::LogVerify: return run_log_verify(line.logs.front(), line.head, line.json, stdout, stderr);
    case Command::LogSummary: return run_log_summary(line.logs, line.json, line.html, stdout, stderr);
    }
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
    fill_closed_standard_streams();
    // The console is put back as it was found on every way out of run().
    const ConsoleSession console;
    return run(argc, argv);
}
