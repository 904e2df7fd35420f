#include "station/image_gate.h"

#include "res/texts.h"
#include "station/failure_hint.h"
#include "text/text_fill.h"

namespace tovan::station {

int pass_image_gate(const std::string& path, const std::optional<Sha256Digest>& expected, ImageDigest* digest,
                    ImageRefusal& refusal)
{
    ImageDigest taken;
    ImageFault fault;
    const bool hash = digest != nullptr || expected.has_value();
    if (check_image(path, hash ? &taken : nullptr, fault) != 0) {
        refusal = {fault.message, image_hint(path, fault)};
        return -1;
    }
    if (digest)
        *digest = taken;
    if (expected && taken.sha256 != *expected) {
        refusal = {fill_text(text::kCliImageHashMismatch, {sha256_hex(taken.sha256), sha256_hex(*expected)}),
                   fill_text(text::kHintImageHash, {path}), true};
        return -1;
    }
    return 0;
}

}  // namespace tovan::station
