// The image's length and SHA-256, from one read through the file before any
// device is sent it, and the check against the digest a user expects.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "transfer/sha256.h"

namespace tovan::cli {

struct ImageDigest {
    std::uint64_t length = 0;
    Sha256Digest sha256{};
};

// What went wrong when an image cannot be sent: the system's message and the
// hint that says how to fix it.
struct ImageProblem {
    std::string message;
    std::string hint;
};

// Opens the image and checks that it can be sent; with `digest`, reads it
// through and takes its SHA-256 as well. 0, or -1 with `problem` filled.
int check_image(const std::string& path, ImageDigest* digest, ImageProblem& problem);

// The digest written as 64 hex digits in any case; nullopt for any other text.
std::optional<Sha256Digest> parse_sha256(const std::string& text);

}  // namespace tovan::cli
