// A program's name from its path: the same on every platform.
#include "platform/program_path.h"

namespace tovan {

std::string program_name(const std::string& program_path)
{
    const size_t sep = program_path.find_last_of("/\\");
    std::string name = sep == std::string::npos ? program_path : program_path.substr(sep + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

}  // namespace tovan
