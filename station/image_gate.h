// The image check before send or station touches a port: the image opens and
// fits, is read through for its SHA-256 when one is wanted, and has the
// SHA-256 the user expects.
#pragma once
#include <optional>
#include <string>

#include "transfer/image_check.h"

namespace tovan::station {

// Why the image did not pass: what the user is told, and how to fix it.
struct ImageRefusal {
    std::string message;
    std::string hint;
    bool other_sha256 = false;  // the image was read through: its SHA-256 is not the one expected
};

// 0, or -1 with `refusal` (the run then ends with exit 4). `digest`, when
// given, is filled once the image was read through, also when its SHA-256 is
// not the one expected.
[[nodiscard]] int pass_image_gate(const std::string& path, const std::optional<Sha256Digest>& expected,
                                  ImageDigest* digest, ImageRefusal& refusal);

}  // namespace tovan::station
