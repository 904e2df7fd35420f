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
// The station bench's device behind a COM port is one simulator for the
// whole run: a device stopped mid-way is still mid-way when plugged in again.
inline constexpr bool kPlugInResetsTheDevice = false;
// A file in a folder that does not exist: ERROR_PATH_NOT_FOUND.
inline constexpr int kNoFolderCode = 3;
// No file that every write fails on as on a full disk.
inline constexpr char kFullDiskFile[] = "";
inline constexpr int kFullDiskCode = 0;
#else
// ... by their device paths: a Linux port has no COM name of its own.
inline constexpr char kPresentPortPrefix[] = "/dev/";
// The window system gives a program no system menu to add to: the kit's
// stand-in holds the close item and then the program's.
inline constexpr bool kStandInSystemMenu = true;
// The desktop's session manager asks the application, not the kit's windows.
inline constexpr bool kSessionEndAsksTheWindow = false;
inline constexpr int kReadOnlyFileCode = EACCES;
// ... a fresh simulated device at every plug-in, as a real one powers up.
inline constexpr bool kPlugInResetsTheDevice = true;
inline constexpr int kNoFolderCode = ENOENT;
// Every write to it fails as on a full disk.
inline constexpr char kFullDiskFile[] = "/dev/full";
inline constexpr int kFullDiskCode = ENOSPC;
#endif

}  // namespace tovan::test
