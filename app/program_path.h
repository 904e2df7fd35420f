// Where the running program lives, and the settings file that goes beside it.
#pragma once
#include <string>

namespace tovan {

// The running program's own full path; empty if the platform cannot tell.
std::string program_path();

// The settings file for a program path: same folder, same base name, the
// extension replaced by "ini" (appended where the name has none).
std::string settings_path_for(const std::string& program_path);

}  // namespace tovan
