// The settings file's place beside the program: the same on every platform.
#include "settings/settings_path.h"

namespace tovan {

std::string settings_path_for(const std::string& program_path)
{
    // No program path means no known folder: give no settings path rather
    // than one relative to whatever the working folder happens to be.
    if (program_path.empty())
        return {};

    // Both separators count, so a Windows-style path splits the same way.
    const size_t sep = program_path.find_last_of("/\\");
    const size_t name_start = sep == std::string::npos ? 0 : sep + 1;
    const size_t dot = program_path.rfind('.');
    if (dot == std::string::npos || dot < name_start)
        return program_path + ".ini";
    return program_path.substr(0, dot + 1) + "ini";
}

}  // namespace tovan
