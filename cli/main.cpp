// tovan-cli: sends an update image to a device on a serial port.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/exit_codes.h"
#include "cli/send_command.h"

namespace {

constexpr char kUsage[] =
    "usage: tovan-cli send --port NAME IMAGE\n"
    "\n"
    "Sends the update image IMAGE to the device on the serial port NAME\n"
    "(\"COM1\" for /dev/ttyS0, a name under /dev such as \"ttyUSB0\", or a path).\n"
    "\n"
    "exit status:\n"
    "  0  the download completed\n"
    "  2  usage error\n"
    "  3  the port could not be opened or configured\n"
    "  4  the image could not be opened or read, or is too large\n"
    "  5  a write to the port failed\n"
    "  6  the device refused the download\n"
    "  7  the device did not answer\n"
    "  8  reading the device's reply failed\n";

int usage_error(const char* what)
{
    std::fprintf(stderr, "tovan-cli: %s\n\n%s", what, kUsage);
    return tovan::cli::kExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return tovan::cli::kExitCompleted;
    }
    if (argc < 2 || std::strcmp(argv[1], "send") != 0)
        return usage_error(argc < 2 ? "no command given" : "unknown command");

    tovan::cli::SendOptions options;
    bool have_image = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port") {
            if (i + 1 >= argc)
                return usage_error("--port needs a port name");
            options.port = argv[++i];
        } else if (arg.rfind("--port=", 0) == 0) {
            options.port = arg.substr(7);
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return tovan::cli::kExitCompleted;
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "--") {
            return usage_error(("unknown option " + arg).c_str());
        } else {
            if (arg == "--" && i + 1 < argc)
                options.image = argv[++i];
            else
                options.image = arg;
            if (have_image)
                return usage_error("more than one image given");
            have_image = true;
        }
    }
    if (options.port.empty())
        return usage_error("no port given (--port NAME)");
    if (!have_image)
        return usage_error("no image given");
    return tovan::cli::run_send(options);
}
