// The console on POSIX: arguments and output are UTF-8 already.
#include "platform/console.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tovan {

ConsoleSession::ConsoleSession()
{
    // A reader that went away (`| head -n 1`) must not stop a download.
    ::signal(SIGPIPE, SIG_IGN);
}

ConsoleSession::~ConsoleSession() = default;

void restore_console() {}

std::vector<std::string> utf8_arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

bool takes_control_sequences(std::FILE* stream)
{
    return ::isatty(fileno(stream)) != 0;
}

TerminalSize terminal_size(std::FILE* stream)
{
    winsize size{};
    if (::ioctl(fileno(stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        return {};
    return {size.ws_col, size.ws_row};
}

int write_text(std::FILE* stream, std::string_view text)
{
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() ? 0 : -1;
}

}  // namespace tovan
