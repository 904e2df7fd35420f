// The settings file's place beside the program: the same on every platform.
#include "settings/settings_path.h"

#include "platform/program_path.h"

namespace tovan {

std::string settings_path_for(const std::string& program_path)
{
    return settings_path_beside(program_path, program_name(program_path) + ".ini");
}

std::string settings_path_beside(const std::string& program_path, const std::string& file_name)
{
    // No program path means no known folder: give no settings path rather
    // than one relative to whatever the working folder happens to be.
    if (program_path.empty())
        return {};

    const size_t sep = program_path.find_last_of("/\\");
    const std::string folder = sep == std::string::npos ? "" : program_path.substr(0, sep + 1);
    return folder + file_name;
}

std::string settings_folder(const std::string& settings_path)
{
    const size_t sep = settings_path.find_last_of("/\\");
    if (sep == std::string::npos)
        return ".";
    // A root ("/", "C:\\") keeps its separator.
    const bool root = sep == 0 || settings_path[sep - 1] == ':';
    return settings_path.substr(0, root ? sep + 1 : sep);
}

}  // namespace tovan
