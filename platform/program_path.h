// Where the running program lives.
#pragma once
#include <string>

namespace tovan {

// The running program's own full path; empty if the platform cannot tell.
std::string program_path();

// A program path's file name without its folder and its last extension
// ("Tovan" for "C:\\Tools\\Tovan.exe"). Both separators count, so a
// Windows-style path splits the same way everywhere.
std::string program_name(const std::string& program_path);

}  // namespace tovan
