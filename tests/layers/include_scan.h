// Every `#include "..."` of a source tree, with the file it names where the
// tree holds one. Build trees (folders with a CMakeCache.txt) and hidden
// folders are not read.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace tovan::layers {

struct Include {
    std::string file;     // the including file, relative to the root, '/'-separated
    unsigned line = 0;    // from 1
    std::string text;     // what the quotes hold
    // The included file relative to the root: beside the including file
    // first, then from the root; the text itself when the tree has neither.
    std::string target;
};

// The includes of every .h and .cpp file under `root`, in path order.
std::vector<Include> scan_includes(const std::filesystem::path& root);

}  // namespace tovan::layers
