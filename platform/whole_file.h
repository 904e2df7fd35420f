// A file written whole: a report or a page the user asked for, made anew or
// replacing the one at the path. Failures keep the platform's error code.
#pragma once
#include <string>
#include <string_view>

namespace tovan {

// 0, or -1 with `error` the platform's code (the file may then be cut short).
[[nodiscard]] int write_whole_file(const std::string& path, std::string_view bytes, int& error);

}  // namespace tovan
