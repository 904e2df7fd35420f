// tovan-sim: a simulated device on a pseudo-terminal, or on an existing tty
// with --port. Prints the path the host opens on the first line of stdout,
// narrates each unit on stderr, and exits 0 after a completed download, 1
// after a failed one (a host gone mid-download too), 2 on a usage error.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/standard_streams.h"
#include "platform/stop_source.h"
#include "sim/device_sim.h"

namespace tovan::sim {

// The console's access to the simulator's narration and lingering.
class SimConsole {
public:
    // Has to come before run(): the flag behind it is a plain bool that the serving code reads for
    // each note.
    static void narrate(DeviceSim& sim) { sim.narrate_units(true); }
    // Waits under the same limit as the download itself, so without --host-timeout only the host
    // or a stop request ends it.
    static int linger(DeviceSim& sim) { return sim.wait_for_host_release(); }
};

}  // namespace tovan::sim

namespace {

using tovan::sim::DeviceSim;
using tovan::sim::Fault;
using tovan::sim::SimConfig;

// The defaults quoted here are copied by hand from SimConfig and Fault, so a default changed there
// needs its text changed here too.
constexpr const char* kUsage =
    "Usage: tovan-sim [OPTION]...\n"
    "Simulates the device end of a firmware download on a pseudo-terminal, or\n"
    "on an existing tty with --port. The slave path (or the port's) is printed\n"
    "on the first line of standard output.\n"
    "\n"
    "  --link PATH            also make PATH a symlink to the slave\n"
    "  --port PATH            serve on the existing tty PATH (a USB gadget port,\n"
    "                         one end of a null-modem cable) instead of a\n"
    "                         pseudo-terminal; not with --link\n"
    "  --save FILE            save the completed image to FILE\n"
    "  --baud N               pace the line at N baud (ten bits a byte)\n"
    "  --serve                keep serving downloads until interrupted\n"
    "  --idle-ms N            a gap of N ms inside a unit ends it (default 500)\n"
    "  --host-timeout S       without --serve: give up after S seconds without a\n"
    "                         byte from the host (default: wait without limit)\n"
    "  --refuse UNIT:CODE     refuse UNIT with CODE\n"
    "  --silent UNIT          send no reply to UNIT\n"
    "  --garbage UNIT         reply to UNIT with 8 bytes that are not a reply frame\n"
    "  --split UNIT[:AT[:MS]] send UNIT's accept as AT bytes (default 4), a pause\n"
    "                         of MS ms (default 300), then the rest\n"
    "  --twice UNIT[:MS]      accept UNIT twice, the second time MS ms (default 0)\n"
    "                         after the first\n"
    "  --junk UNIT[:N]        send N bytes (default 3) that make no reply frame\n"
    "                         before UNIT's accept\n"
    "  --hangup UNIT[:MS]     close the line MS ms (default 0) after UNIT\n"
    "  --stall UNIT           accept UNIT, then read nothing more (a hung device)\n"
    "  --help                 show this text\n"
    "  --version              show the version\n"
    "\n"
    "Unit 0 is the start frame, unit k the k-th block. Fault options may be\n"
    "repeated for different units; each fires once.\n"
    "Without --serve, a host that closes the line after its first byte ends the\n"
    "download as failed.\n"
    "Exit status: 0 download completed, 1 download failed, 2 usage error.\n";

// Returns the exit status rather than exiting, so that main can report and leave in one statement.
int usage_error(const std::string& message)
{
    std::fprintf(stderr, "tovan-sim: %s\nTry 'tovan-sim --help'.\n", message.c_str());
    return 2;
}

// Parses a decimal number in [min, max]; false if `text` is anything else.
bool parse_number(const std::string& text, unsigned long min, unsigned long max, unsigned& out)
{
    // strtoul alone would take leading spaces and a sign, and would turn "-1" into a huge value,
    // so anything but digits is turned away first.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // strtoul reports overflow through errno and leaves it alone on success, so an old error has
    // to be cleared first.
    errno = 0;
    const unsigned long v = std::strtoul(text.c_str(), nullptr, 10);
    if (errno != 0 || v < min || v > max)
        return false;
    // Written only on success, so a caller's default outlives a bad value. The cast loses nothing
    // while callers keep `max` within unsigned; the largest used here is 0xFFFFFFFF.
    out = static_cast<unsigned>(v);
    return true;
}

// Splits at every colon and keeps empty fields: "3:" gives "3" and "", and an empty text gives one
// empty field. There is thus at least one element, which lets add_fault read f[0] without a check.
std::vector<std::string> split_fields(const std::string& text)
{
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = text.find(':', from);
        // For the last field `colon` is npos, and npos - from is still at least the length left,
        // so substr takes the rest.
        fields.push_back(text.substr(from, colon - from));
        if (colon == std::string::npos)
            return fields;
        from = colon + 1;
    }
}

// Reads one fault option's value into `config`; false when it is malformed.
bool add_fault(SimConfig& config, const std::string& option, const std::string& value,
               std::string& error)
{
    const std::vector<std::string> f = split_fields(value);
    Fault fault;
    unsigned unit = 0;
    // The unit comes first for every fault option. Later checks are chained onto `ok`, so a
    // failure at any field ends in the one message below and nothing is stored.
    bool ok = parse_number(f[0], 0, 0xFFFFFFFFUL, unit);
    if (option == "--refuse") {
        unsigned code = 0;
        fault.kind = Fault::Kind::Refuse;
        ok = ok && f.size() == 2 && parse_number(f[1], 0, 0xFFFF, code);
        // The cast cuts nothing off: the parse caps the code at 0xFFFF, and after a failed parse
        // `code` is still 0.
        fault.refusal_code = static_cast<std::uint16_t>(code);
    } else if (option == "--split") {
        fault.kind = Fault::Kind::Split;
        ok = ok && f.size() <= 3;
        // Fields left out keep the defaults in Fault: "2:6" sends 6 bytes of unit 2's accept, then
        // pauses the default 300 ms. The range 1 to 7 leaves at least one byte of the 8-byte frame
        // on each side of the pause.
        if (ok && f.size() >= 2)
            ok = parse_number(f[1], 1, 7, fault.split_at);
        if (ok && f.size() == 3)
            ok = parse_number(f[2], 0, 3'600'000, fault.split_pause_ms);
    } else if (option == "--twice") {
        fault.kind = Fault::Kind::Twice;
        ok = ok && f.size() <= 2;
        if (ok && f.size() == 2)
            ok = parse_number(f[1], 0, 3'600'000, fault.second_accept_ms);
    } else if (option == "--junk") {
        fault.kind = Fault::Kind::Junk;
        ok = ok && f.size() <= 2;
        if (ok && f.size() == 2)
            ok = parse_number(f[1], 1, 4096, fault.junk_bytes);
    } else if (option == "--hangup") {
        fault.kind = Fault::Kind::HangUp;
        ok = ok && f.size() <= 2;
        if (ok && f.size() == 2)
            ok = parse_number(f[1], 0, 3'600'000, fault.hang_up_pause_ms);
    } else {
        // Whatever has no branch above and is neither --silent nor --stall becomes a garbage
        // fault, so a new fault option needs its own case here.
        fault.kind = option == "--silent"  ? Fault::Kind::Silent
                     : option == "--stall" ? Fault::Kind::Stall
                                           : Fault::Kind::Garbage;
        ok = ok && f.size() == 1;
    }
    if (!ok) {
        error = "invalid value for " + option + ": '" + value + "'";
        return false;
    }
    // emplace leaves an existing entry as it is and says so, which makes a second fault for the
    // same unit an error even when both are identical.
    if (!config.faults.emplace(unit, fault).second) {
        error = "more than one fault for unit " + std::to_string(unit);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // Comes before anything is opened: a new descriptor takes the lowest free number, so with
    // stdout closed the line itself could become descriptor 1 and receive the printed path.
    tovan::fill_closed_standard_streams();
    SimConfig config;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        std::string value;
        bool has_value = false;
        // Splits --option=value at the first '=', so --save=a=b gives the path "a=b". `has_value`
        // tells "--save=", an empty value, from "--save", which takes the next argument.
        if (const std::size_t eq = option.find('='); option.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = option.substr(eq + 1);
            option.resize(eq);
            has_value = true;
        }
        // Must agree with the branches below. An option missing here is reported as unknown before
        // its branch is reached; one added only here ends up in add_fault.
        const bool wants_value = option == "--link" || option == "--port" || option == "--save" || option == "--baud" ||
                                 option == "--idle-ms" || option == "--host-timeout" ||
                                 option == "--refuse" || option == "--silent" || option == "--garbage" ||
                                 option == "--split" || option == "--twice" || option == "--junk" ||
                                 option == "--hangup" || option == "--stall";
        // --help and --version act as soon as they are reached, so an error further left on the
        // command line wins. With "=value" attached they fall through to the unknown-option error,
        // as --serve does.
        if (option == "--help" && !has_value) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (option == "--version" && !has_value) {
            std::printf("tovan-sim %s\n", TOVAN_VERSION);
            return 0;
        }
        if (option == "--serve" && !has_value) {
            config.keep_serving = true;
            continue;
        }
        if (!wants_value)
            return usage_error("unknown option '" + std::string(argv[i]) + "'");
        if (!has_value) {
            if (i + 1 >= argc)
                return usage_error("option " + option + " needs a value");
            // The next argument is taken whatever it looks like: "--save --serve" saves to a file
            // named "--serve".
            value = argv[++i];
        }
        std::string error;
        if (option == "--link") {
            config.link_path = value;
        } else if (option == "--port") {
            config.port_path = value;
        } else if (option == "--save") {
            config.save_path = value;
        } else if (option == "--baud") {
            // Zero is refused because SimConfig reads it as unpaced, which is what leaving the
            // option out gives.
            if (!parse_number(value, 1, 100'000'000, config.baud))
                return usage_error("invalid baud rate '" + value + "'");
        } else if (option == "--idle-ms") {
            if (!parse_number(value, 1, 3'600'000, config.idle_ms))
                return usage_error("invalid idle time '" + value + "'");
        } else if (option == "--host-timeout") {
            unsigned seconds = 0;
            if (!parse_number(value, 1, 86'400, seconds))
                return usage_error("invalid host time-out '" + value + "'");
            // At most 86,400 s, or 86,400,000 ms, which fits both unsigned and the int that the
            // waits take. The minimum of 1 keeps out 0, which would mean no limit.
            config.host_timeout_ms = seconds * 1000;
        } else if (!add_fault(config, option, value, error)) {
            return usage_error(error);
        }
        // SimConfig treats an empty path as not set, so without this check an empty value would
        // silently switch the option off.
        if ((option == "--link" || option == "--port" || option == "--save") && value.empty())
            return usage_error("option " + option + " needs a path");
    }

    // Checked after the loop so that the order of the options does not matter. With keep_serving
    // the simulator ignores the time-out, so the pair would otherwise be accepted without effect.
    if (config.keep_serving && config.host_timeout_ms != 0)
        return usage_error("--host-timeout is for one download, not with --serve");
    // A set port_path decides the kind of line, and that line is not given the link path, so the
    // symlink would never be made.
    if (!config.port_path.empty() && !config.link_path.empty())
        return usage_error("--link is for the simulator's own pseudo-terminal, not with --port");
    // These are copied out because `config` is moved into the simulator on the way to open(), and
    // the messages and the final wait still need them.
    const bool keep_serving = config.keep_serving;
    const std::string link_path = config.link_path;
    const std::string port_path = config.port_path;
    DeviceSim sim(std::move(config));
    if (sim.open() != 0) {
        // Each branch reads errno before it prints, since stdio may change it. The order matters
        // too: the general messages come last, after the causes that have their own advice.
        if (errno == EEXIST)
            std::fprintf(stderr,
                         "tovan-sim: %s exists and is not a link made by tovan-sim; remove it or choose "
                         "another path\n",
                         link_path.c_str());
        else if (!port_path.empty() && (errno == EWOULDBLOCK || errno == EBUSY))
            std::fprintf(stderr, "tovan-sim: cannot open %s: another program is using it\n",
                         port_path.c_str());
        else if (!port_path.empty())
            std::fprintf(stderr, "tovan-sim: cannot open %s: %s\n", port_path.c_str(), std::strerror(errno));
        else
            std::fprintf(stderr, "tovan-sim: cannot create the pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    // Each stop request stops the device. Without the source the signals
    // keep their default action.
    tovan::StopSource stops;
    (void)stops.listen(tovan::SecondStop::Repeats, [&sim](int) { sim.stop(); });

    std::printf("%s\n", sim.slave_path().c_str());
    // Into a pipe stdout is fully buffered. Without the flush a script waiting for the path would
    // not get it while run() waits for that script to open the line.
    std::fflush(stdout);

    tovan::sim::SimConsole::narrate(sim);
    // A stop during a download gives 1. A stop between downloads under --serve gives the last
    // one's result, so 0 after a completed download and 1 if none was served.
    const int status = sim.run();
    // Closing the master discards replies the host has not read yet, so a
    // single-download run stays until the host lets go of the line.
    if (!keep_serving && !stops.requested())
        tovan::sim::SimConsole::linger(sim);
    // The result of the final wait is not used: a host that keeps the line open past its time-out
    // does not turn a completed download into a failure.
    return status;
}
