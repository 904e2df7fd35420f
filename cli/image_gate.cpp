/*
 * Lets a run go on only when its image can be sent and matches the expected digest, if there is
 * one; failures are reported here, so callers need only the return value.
 */
#include "res/texts.h"
#include "cli/image_gate.h"

#include "cli/failure_hint.h"
#include "cli/text_fill.h"

namespace tovan::cli {

int pass_image_gate(const std::string& path, const std::optional<Sha256Digest>& expected, ImageDigest* digest,
                    Reporter& reporter)
{
    ImageDigest taken;
    ImageFault fault;
    // An expected digest forces the read even when the caller wants none back.
    const bool hash = digest != nullptr || expected.has_value();
    if (check_image(path, hash ? &taken : nullptr, fault) != 0) {
        reporter.image_failed(path, fault.message, image_hint(path, fault));
        return -1;
    }
    if (expected && taken.sha256 != *expected) {
        reporter.image_failed(path,
                              fill_text(text::kCliImageHashMismatch, {sha256_hex(taken.sha256), sha256_hex(*expected)}),
                              fill_text(text::kHintImageHash, {path}));
        return -1;
    }
    // Copied only after both checks, so a failed gate leaves the caller's digest alone.
    if (digest)
        *digest = taken;
    return 0;
}

}  // namespace tovan::cli
