// The settings file's place: beside the program, named after it.
#pragma once
#include <string>

namespace tovan {

// The settings file for a program path: same folder, same base name, the
// extension replaced by "ini" (appended where the name has none).
std::string settings_path_for(const std::string& program_path);

}  // namespace tovan
