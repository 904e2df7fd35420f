// The image check before send or station touches a port: the image opens and
// fits, is read through for its SHA-256 when one is wanted, and has the
// SHA-256 the user expects.
#pragma once
#include <optional>
#include <string>

#include "transfer/image_check.h"

namespace tovan::station {

// 0, or -1 with `failure`, its hint saying how to fix it (the run then ends
// with exit 4); its cause is ImageOtherSha256 when the image was read
// through but its SHA-256 is not the one expected. `digest`, when given, is
// filled once the image was read through, also then.
[[nodiscard]] int pass_image_gate(const std::string& path, const std::optional<Sha256Digest>& expected,
                                  ImageDigest* digest, Failure& failure);

}  // namespace tovan::station
