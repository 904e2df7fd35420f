// The file-open dialog: one file type, a default extension, starting in the
// folder of a remembered file, and accepting a typed name of a file that does
// not exist. Like the platform's own dialog, a confirmed choice makes the
// chosen file's folder the current folder.
#pragma once
#include <string>

namespace tovan::kit {

struct FileChoice {
    std::string path;  // the full path
    std::string name;  // the name without its folder
};

// True when the user confirmed a choice.
[[nodiscard]] bool choose_file_to_open(const std::string& remembered_file, const char* filter,
                                       const char* default_suffix, FileChoice& choice);

}  // namespace tovan::kit
