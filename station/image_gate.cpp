/*
 * Runs check_image() on a path, compares the SHA-256 with an expected one, and fills in the hint
 * on either failure.
 */
#include "station/image_gate.h"

#include "res/texts.h"
#include "station/failure_hint.h"
#include "text/text_fill.h"

namespace tovan::station {

int pass_image_gate(const std::string& path, const std::optional<Sha256Digest>& expected, ImageDigest* digest,
                    Failure& failure)
{
    ImageDigest taken;
    // An expected digest needs the hash even when the caller passes no `digest`.
    const bool hash = digest != nullptr || expected.has_value();
    if (check_image(path, hash ? &taken : nullptr, failure) != 0) {
        failure.hint = image_hint(path, failure);
        return -1;
    }
    if (digest)
        *digest = taken;
    if (expected && taken.sha256 != *expected) {
        const std::string message =
            fill_text(text::kCliImageHashMismatch, {sha256_hex(taken.sha256), sha256_hex(*expected)});
        // This replaces the whole Failure, so the hint must be set after it.
        failure = failure_of(0, message, FailureCause::ImageOtherSha256);
        failure.hint = fill_text(text::kHintImageHash, {path});
        return -1;
    }
    return 0;
}

}  // namespace tovan::station
