// Every `#include` of a source tree: a quoted one with the file it names
// where the tree holds one, one in angle brackets with the GUI toolkit its
// header belongs to, and one through a macro, which names nothing that can be
// read. Build trees (folders with a CMakeCache.txt) and hidden folders are
// not read.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace tovan::layers {

enum class IncludeForm { quoted, angled, macro };

struct Include {
    std::string file;     // the including file, relative to the root, '/'-separated
    unsigned line = 0;    // from 1
    IncludeForm form = IncludeForm::quoted;
    std::string text;     // what the quotes or brackets hold; a macro's whole text
    // Quoted: the included file relative to the root, beside the including
    // file first, then from the root; the text itself when the tree has
    // neither. Angled: the header's toolkit (toolkit_headers.h), empty when
    // it belongs to none. Macro: empty.
    std::string target;
};

// The includes of every C++ source and header file under `root` (.cpp, .cc,
// .cxx, .h, .hpp, .hh, .hxx, .ipp, .inl), in path order.
std::vector<Include> scan_includes(const std::filesystem::path& root);

}  // namespace tovan::layers
