// The console a command runs in: what differs between platforms.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tovan {

// Readies the console for the command's output while it lives, and puts it
// back as it was found when it goes. On POSIX, output that cannot be written
// becomes a write error, never the end of the program. On Windows the
// console's output mode is asked to take terminal sequences; its code page is
// never touched (text reaches a console as UTF-16). One session at a time,
// made first thing in main.
class ConsoleSession {
public:
    ConsoleSession();
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;
};

// Puts the console back as the session found it, once; for a way out that
// does not return from main (a second stop request). Safe from any thread.
void restore_console();

// The command's arguments as UTF-8.
std::vector<std::string> utf8_arguments(int argc, char** argv);
// Whether `stream` is a terminal that takes the live view's control
// sequences (cursor up, erase): a POSIX terminal, or a Windows console whose
// output mode took them. Anything else gets plain lines.
bool takes_control_sequences(std::FILE* stream);
// The size of the terminal `stream` writes to, in characters: on Windows
// the console window's, not its buffer's. 80 by 24 where it cannot be told.
struct TerminalSize {
    unsigned columns = 80;
    unsigned rows = 24;
};
TerminalSize terminal_size(std::FILE* stream);

// Writes UTF-8 `text` to `stream`: to a Windows console as UTF-16, whatever
// its code page; elsewhere as the bytes themselves. 0, or -1 with errno set,
// and the stream's error mark set where the stream's own write failed.
int write_text(std::FILE* stream, std::string_view text);
// write_text() of a printf format.
int print_text(std::FILE* stream, const char* format, ...);

}  // namespace tovan
