// Where the running program lives.
#pragma once
#include <string>

namespace tovan {

// The running program's own full path; empty if the platform cannot tell.
std::string program_path();

}  // namespace tovan
