/*
 * Turns argv into a CommandLine, or a Failure holding the text to show. parse_command_line() picks
 * the command from argv[1] and hands `log` to parse_log_command(), which has options of its own;
 * send, info, ports and station share one loop, where an option is accepted only under the
 * commands it belongs to. Both loops fetch values through take_value(), which may move their index
 * on. Whether a port, an image or a log file was given is checked after the loops, so arguments
 * may come in any order and help returns before those checks.
 */
#include "cli/command_line.h"

#include "res/log_texts.h"
#include "res/texts.h"
#include "text/text_fill.h"
#include "transfer/sha256.h"

namespace tovan::cli {

using namespace station;
namespace {

// Takes an option's value from "--name=value" or the next argument.
int take_value(int argc, const char* const* argv, int& i, const std::string& arg, std::string& value,
               Failure& failure)
{
    // The first '=' splits, so "--log=a=b" gives the value "a=b".
    if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
        value = arg.substr(eq + 1);
    } else if (i + 1 < argc) {
        // Moves the caller's index too, or its loop would read the value again as an argument. The
        // value may begin with '-': "--log --json" sets the log to "--json" and leaves JSON output
        // off.
        value = argv[++i];
    } else {
        failure = failure_of(0, fill_text(text::kCliNeedsValue, {arg}));
        return -1;
    }
    // Catches both "--log=" and an empty next argument; the message names the option without its
    // '='.
    if (value.empty()) {
        failure = failure_of(0, fill_text(text::kCliNeedsValue, {arg.substr(0, arg.find('='))}));
        return -1;
    }
    return 0;
}

// Matches "--log" and "--log=x" but not "--logs": the name must be the whole argument or be
// followed by '='.
bool option_is(const std::string& arg, const char* name)
{
    const std::string n = name;
    return arg == n || arg.rfind(n + "=", 0) == 0;
}

// `log verify FILE [--head HEX] [--json]`, `log summary FILE... [--json] [--html OUT]`.
int parse_log_command(int argc, const char* const* argv, CommandLine& line, Failure& failure)
{
    // A missing subcommand becomes an empty string, which gets the no-file text below instead of
    // the unknown-command one.
    const std::string command = argc > 2 ? argv[2] : "";
    if (command == "verify") {
        line.command = Command::LogVerify;
    } else if (command == "summary") {
        line.command = Command::LogSummary;
    } else {
        failure = failure_of(0, command.empty() ? text::kLogNoFile : fill_text(text::kLogUnknownCommand, {command}));
        return -1;
    }
    const bool verify = line.command == Command::LogVerify;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string value;
        // Help wins over whatever follows it, but a mistake before it has already returned -1.
        if (arg == "--help" || arg == "-h") {
            line.command = Command::Help;
            return 0;
        } else if (arg == "--json") {
            line.json = true;
        } else if (verify && option_is(arg, "--head")) {
            if (take_value(argc, argv, i, arg, value, failure) != 0)
                return -1;
            // Stores the digest and tests it in one step: an empty optional means the text was not
            // a valid digest.
            if (!(line.head = parse_sha256(value))) {
                failure = failure_of(0, fill_text(text::kLogBadHead, {value}));
                return -1;
            }
        } else if (!verify && option_is(arg, "--html")) {
            if (take_value(argc, argv, i, arg, value, failure) != 0)
                return -1;
            line.html = value;
        } else if (arg == "--" || arg.empty() || arg[0] != '-' || arg == "-") {
            // After "--" the next argument is taken as a file even if it begins with '-', so "--
            // -a.log" adds "-a.log"; a "--" at the very end adds nothing. A lone "-" and an empty
            // argument count as files too.
            if (arg == "--" && ++i >= argc)
                break;
            line.logs.push_back(argv[i]);
        } else {
            failure = failure_of(0, fill_text(text::kCliUnknownOption, {arg}));
            return -1;
        }
    }
    if (line.logs.empty()) {
        failure = failure_of(0, text::kLogNoFile);
        return -1;
    }
    // Only verify is limited to one file; summary takes any number.
    if (verify && line.logs.size() > 1) {
        failure = failure_of(0, text::kLogTwoFiles);
        return -1;
    }
    return 0;
}

}  // namespace

int parse_command_line(int argc, const char* const* argv, CommandLine& line, Failure& failure)
{
    // Clears what an earlier call left and sets the command to Help, which the help return below
    // relies on.
    line = {};
    if (argc < 2) {
        failure = failure_of(0, text::kCliNoCommand);
        return -1;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help")
        return 0;
    if (command == "--version") {
        line.command = Command::Version;
        return 0;
    }
    if (command == "log")
        return parse_log_command(argc, argv, line, failure);
    if (command == "send")
        line.command = Command::Send;
    else if (command == "info")
        line.command = Command::Info;
    else if (command == "ports")
        line.command = Command::Ports;
    else if (command == "station")
        line.command = Command::Station;
    else {
        failure = failure_of(0, fill_text(text::kCliUnknownCommand, {command}));
        return -1;
    }

    const bool send = line.command == Command::Send;
    const bool station = line.command == Command::Station;
    // Kept apart from line.image because an empty argument counts as an image: after `send ""` the
    // path is still empty, yet a second image must be refused.
    bool have_image = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string value;
        if (arg == "--help" || arg == "-h") {
            line.command = Command::Help;
            return 0;
        } else if (arg == "--json") {
            line.json = true;
        } else if (send && arg == "--quiet") {
            line.quiet = true;
        } else if (send && arg == "--trace") {
            line.trace = true;
        } else if (send && arg == "--trace-crc") {
            // Tracing the CRC implies tracing, so --trace need not be given as well.
            line.trace = line.trace_crc = true;
        } else if (send && (option_is(arg, "--port") || option_is(arg, "--all-matching"))) {
            if (take_value(argc, argv, i, arg, value, failure) != 0)
                return -1;
            // Requests add up in the order given; the flag tells a pattern from a single port.
            line.ports.push_back({value, option_is(arg, "--all-matching")});
        } else if (station && (option_is(arg, "--port") || option_is(arg, "--match"))) {
            if (take_value(argc, argv, i, arg, value, failure) != 0)
                return -1;
            line.ports.push_back({value, option_is(arg, "--match")});
        } else if (station && option_is(arg, "--image")) {
            if (take_value(argc, argv, i, arg, value, failure) != 0)
                return -1;
            // A second image is an error, whereas a repeated --log simply replaces the earlier
            // value.
            if (have_image) {
                failure = failure_of(0, text::kCliTwoImages);
                return -1;
            }
            line.image = value;
            have_image = true;
        } else if ((send || station) && (option_is(arg, "--log") || option_is(arg, "--expect-sha256"))) {
            if (take_value(argc, argv, i, arg, value, failure) != 0)
                return -1;
            if (option_is(arg, "--log")) {
                line.log = value;
            } else if (!(line.expect_sha256 = parse_sha256(value))) {
                failure = failure_of(0, fill_text(text::kCliBadSha256, {value}));
                return -1;
            }
        } else if (option_is(arg, "--sysfs-root") || option_is(arg, "--dev-root") || option_is(arg, "--proc-root")) {
            // The value goes to the root the conditional below selects, proc being the one left
            // when neither sysfs nor dev matches.
            if (take_value(argc, argv, i, arg, value, failure) != 0)
                return -1;
            (option_is(arg, "--sysfs-root") ? line.roots.sysfs
             : option_is(arg, "--dev-root") ? line.roots.dev
                                            : line.roots.proc) = value;
        } else if (line.command != Command::Ports && !station && (arg == "--" || arg.empty() || arg[0] != '-' || arg == "-")) {
            // Only send and info get here. For ports and station a bare argument falls through to
            // the unknown-option failure, so station's image has to come through --image.
            if (arg == "--") {
                if (++i >= argc)
                    break;
            }
            if (have_image) {
                failure = failure_of(0, text::kCliTwoImages);
                return -1;
            }
            line.image = argv[i];
            have_image = true;
        } else {
            failure = failure_of(0, fill_text(text::kCliUnknownOption, {arg}));
            return -1;
        }
    }
    if ((send || station) && line.ports.empty()) {
        failure = failure_of(0, send ? text::kCliNoPort : text::kCliNoStationPort);
        return -1;
    }
    // Of the commands that reach this point, only ports works without an image.
    if (line.command != Command::Ports && !have_image) {
        failure = failure_of(0, text::kCliNoImage);
        return -1;
    }
    return 0;
}

}  // namespace tovan::cli
