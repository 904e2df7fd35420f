// The findings of the layer rule over a tree's includes, one line each,
// naming the including file and line: an arrow the rule does not allow (to a
// folder, or to a GUI toolkit's headers), a file or an included path in no
// layer, and any include through a macro.
#pragma once
#include <string>
#include <vector>

#include "tests/layers/include_scan.h"
#include "tests/layers/layer_rule.h"

namespace tovan::layers {

std::vector<std::string> check_layers(const LayerRule& rule, const std::vector<Include>& includes);

}  // namespace tovan::layers
