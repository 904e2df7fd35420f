// Where the desktop and station scenarios rightly expect different things of the two
// platforms: each difference stated once, both expectations side by side.
#pragma once
#ifndef _WIN32
#include <cerrno>
#endif

namespace tovan::test {

#ifdef _WIN32
// The port dialog lists the ports present after COM1 to COM20 by their COM
// names (COM21 and on).
inline constexpr char kPresentPortPrefix[] = "COM";
// The system menu is the platform's own: its items (move, close, ...), named
// by the platform, come before the program's.
inline constexpr bool kStandInSystemMenu = false;
// Windows asks each window before the user's session ends.
inline constexpr bool kSessionEndAsksTheWindow = true;
// The code of a settings file that is read-only: ERROR_ACCESS_DENIED.
inline constexpr int kReadOnlyFileCode = 5;
#else
// ... by their device paths: a Linux port has no COM name of its own.
inline constexpr char kPresentPortPrefix[] = "/dev/";
// The window system gives a program no system menu to add to: the kit's
// stand-in holds the close item and then the program's.
inline constexpr bool kStandInSystemMenu = true;
// The desktop's session manager asks the application, not the kit's windows.
inline constexpr bool kSessionEndAsksTheWindow = false;
inline constexpr int kReadOnlyFileCode = EACCES;
#endif

}  // namespace tovan::test
