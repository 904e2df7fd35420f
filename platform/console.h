// The console a command runs in: what differs between platforms.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace tovan {

// Readies the console for UTF-8 output, and (where output can raise a
// signal) makes output that cannot be written a write error, never the end
// of the program.
void prepare_console();
// The command's arguments as UTF-8.
std::vector<std::string> utf8_arguments(int argc, char** argv);
bool is_terminal(std::FILE* stream);
// The terminal's width in columns; 80 where it cannot be told.
unsigned terminal_columns(std::FILE* stream);

}  // namespace tovan
