// Where the desktop scenarios rightly expect different things of the two
// platforms: each difference stated once, both expectations side by side.
#pragma once

namespace tovan::test {

#ifdef _WIN32
// The port dialog lists the ports present after COM1 to COM20 by their COM
// names (COM21 and on).
inline constexpr char kPresentPortPrefix[] = "COM";
#else
// ... by their device paths: a Linux port has no COM name of its own.
inline constexpr char kPresentPortPrefix[] = "/dev/";
#endif

}  // namespace tovan::test
