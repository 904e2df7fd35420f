// tovan-layer-check ROOT: checks every `#include` under ROOT against the
// layer rule in ROOT/README.md. Prints each finding and exits 1 when there is
// one; exits 2 when the rule cannot be read.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/layers/layer_check.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tovan-layer-check ROOT\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::ifstream readme(root / "README.md", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
    tovan::layers::LayerRule rule;
    std::string error;
    if (rule.parse(text, error) != 0) {
        std::fprintf(stderr, "README.md: %s\n", error.c_str());
        return 2;
    }
    const auto findings = tovan::layers::check_layers(rule, tovan::layers::scan_includes(root));
    for (const std::string& finding : findings)
        std::printf("%s\n", finding.c_str());
    return findings.empty() ? 0 : 1;
}
