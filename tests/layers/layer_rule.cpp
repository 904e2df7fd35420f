/*
 * Turns the README's block into a map of allowed targets and a set of layer names, which the two
 * queries then only read. parse() must return 0 before they are used, since it clears both at the
 * start and a failure can leave them empty or half filled.
 */
#include "tests/layers/layer_rule.h"

#include <sstream>

namespace tovan::layers {

namespace {

constexpr std::string_view kOpening = "```layers";
constexpr std::string_view kClosing = "```";

// Matches whole folder names: "lib" covers "lib" and "lib/codec.h" but not "library/a.h".
bool starts_with_folder(std::string_view path, std::string_view folder)
{
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

int LayerRule::parse(std::string_view text, std::string& error)
{
    arrows_.clear();
    layers_.clear();
    const std::size_t opening = text.find(kOpening);
    if (opening == std::string_view::npos) {
        error = "no ```layers block";
        return -1;
    }
    const std::size_t body = text.find('\n', opening);
    const std::size_t closing = text.find(kClosing, body);
    if (body == std::string_view::npos || closing == std::string_view::npos) {
        error = "the ```layers block has no end";
        return -1;
    }
    std::istringstream lines(std::string(text.substr(body + 1, closing - body - 1)));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string from, arrow, to;
        if (!(words >> from))
            continue;
        if (!(words >> arrow) || arrow != "->" || arrows_.contains(from)) {
            error = "cannot read the layer line \"" + line + "\"";
            return -1;
        }
        // Creates the entry even when no targets follow, so "lib ->" still defines a layer and a
        // second lib line is refused.
        auto& allowed = arrows_[from];
        layers_.insert(from);
        while (words >> to) {
            allowed.insert(to);
            layers_.insert(to);
        }
    }
    if (arrows_.empty()) {
        error = "the ```layers block names no layer";
        return -1;
    }
    return 0;
}

std::string LayerRule::layer_of(std::string_view path) const
{
    std::string best;
    // app/kit/dialog.h matches both app and app/kit; the longer name wins.
    for (const std::string& layer : layers_)
        if (starts_with_folder(path, layer) && layer.size() > best.size())
            best = layer;
    return best;
}

// Looks one arrow deep: app -> lib and lib -> res do not let app include res.
bool LayerRule::may_include(const std::string& from, const std::string& to) const
{
    if (from == to)
        return true;
    const auto found = arrows_.find(from);
    return found != arrows_.end() && found->second.contains(to);
}

}  // namespace tovan::layers
