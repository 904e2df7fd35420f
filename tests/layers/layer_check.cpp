#include "tests/layers/layer_check.h"

namespace tovan::layers {

namespace {

std::string where(const Include& include)
{
    return include.file + ":" + std::to_string(include.line) + ": #include \"" + include.text + "\": ";
}

}  // namespace

std::vector<std::string> check_layers(const LayerRule& rule, const std::vector<Include>& includes)
{
    std::vector<std::string> findings;
    for (const Include& include : includes) {
        const std::string from = rule.layer_of(include.file);
        const std::string to = rule.layer_of(include.target);
        if (from.empty())
            findings.push_back(where(include) + include.file + " is in no layer");
        else if (to.empty())
            findings.push_back(where(include) + include.target + " is in no layer");
        else if (!rule.may_include(from, to))
            findings.push_back(where(include) + from + " may not include " + to);
    }
    return findings;
}

}  // namespace tovan::layers
