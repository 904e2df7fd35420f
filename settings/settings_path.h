// The settings file's place: beside the program, named after it.
#pragma once
#include <string>

namespace tovan {

// The settings file for a program path: same folder, same base name, the
// extension replaced by "ini" (appended where the name has none).
std::string settings_path_for(const std::string& program_path);
// A settings file of the name given, in the program's folder.
std::string settings_path_beside(const std::string& program_path, const std::string& file_name);
// The folder of a settings file, as the user is told it: the path without
// its last separator and name; "." for a bare name.
std::string settings_folder(const std::string& settings_path);

}  // namespace tovan
