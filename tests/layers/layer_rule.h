// The layer rule: which folder of the tree may include which. Read from the
// README's block of arrows, one line per layer:
//     ui/kit -> kit_native res
// A layer is a folder of the tree (or the name an include path starts with,
// such as kit_native); a file belongs to the longest layer its path starts
// with, and may include its own layer and the ones its line names.
#pragma once
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace tovan::layers {

class LayerRule {
public:
    // Reads the lines between "```layers" and the next "```". 0, or -1 with
    // `error` saying which line is wrong or that the block is missing.
    int parse(std::string_view text, std::string& error);

    // The layer a root-relative path belongs to; empty when it is in none.
    std::string layer_of(std::string_view path) const;
    bool may_include(const std::string& from, const std::string& to) const;

private:
    std::map<std::string, std::set<std::string>> arrows_;
    std::set<std::string> layers_;  // named on either side of an arrow
};

}  // namespace tovan::layers
