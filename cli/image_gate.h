// The image check before send or station touches a port: the image opens and
// fits, is read through for its SHA-256 when one is wanted, and has the
// SHA-256 the user expects.
#pragma once
#include <optional>
#include <string>

#include "cli/reporter.h"
#include "transfer/image_check.h"

namespace tovan::cli {

// 0, or -1 with the failure reported (the run then ends with exit 4).
// `digest` is filled when it is given or a hash is expected.
int pass_image_gate(const std::string& path, const std::optional<Sha256Digest>& expected, ImageDigest* digest,
                    Reporter& reporter);

}  // namespace tovan::cli
