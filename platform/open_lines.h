// Every serial line this process holds open, kept where a signal handler can
// reach it (POSIX): a program ended from its handler puts each line back as
// its open found it, as close would, before it exits.
#pragma once
#include <cstddef>
#include <termios.h>

namespace tovan {

// More lines than this at once are put back by their close only.
inline constexpr std::size_t kMaxOpenLines = 256;

// Puts a terminal back: DTR and RTS dropped, the settings `found` at its
// open, further opens allowed. Only async-signal-safe calls; a line that was
// hung up takes none of it.
void put_back_line(int fd, const termios& found);

// Keeps an open line until forget_open_line(ticket); the ticket, or -1 when
// there is no room left.
[[nodiscard]] int remember_open_line(int fd, const termios& found);
// Called before the line's descriptor is closed; a ticket of -1 does nothing.
void forget_open_line(int ticket);

// Puts back every line still remembered. Async-signal-safe, for a handler
// that then ends the program.
void put_back_open_lines();

}  // namespace tovan
