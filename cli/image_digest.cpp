/*
 * Decides whether an image file can be sent and, on request, hashes it in one pass. The caller's
 * digest is written only once the whole file has been read, so a failed check leaves it as it was.
 * An expected digest arrives as text and is parsed into the same binary type, ready to compare.
 */
#include "cli/image_digest.h"

#include <cctype>
#include <vector>

#include "cli/failure_hint.h"
#include "cli/text_fill.h"
#include "platform/image_file.h"
#include "res/texts.h"
#include "transfer/error_text.h"
#include "transfer/protocol.h"

namespace tovan::cli {

int check_image(const std::string& path, ImageDigest* digest, ImageProblem& problem)
{
    ImageFile image;
    std::uint64_t length = 0;
    if (image.open(path) != 0 || image.length(length) != 0) {
        problem = {text::kFileOpenFailed, image_open_hint(path, image.last_error())};
        return -1;
    }
    // Checked before any reading, so an image with no layout costs no pass through the file.
    if (!layout_for(length)) {
        problem = {text::kImageTooLarge, image_too_large_hint(path, length)};
        return -1;
    }
    if (!digest)
        return 0;
    Sha256 sha;
    std::vector<std::uint8_t> buffer(1 << 16);
    // At most 64 KiB a turn: 150,000 bytes are read as 65,536, 65,536 and 18,928.
    for (std::uint64_t left = length; left > 0;) {
        const std::size_t size = left < buffer.size() ? static_cast<std::size_t>(left) : buffer.size();
        if (image.read_exact(buffer.data(), size) != 0) {
            problem.message = image.truncated() ? std::string(text::kImageTruncated)
                                                : format_error(text::kImageReadFailed, image.last_error());
            problem.hint = fill_text(text::kHintImageRead, {path});
            return -1;
        }
        sha.update(buffer.data(), size);
        left -= size;
    }
    digest->length = length;
    digest->sha256 = sha.finish();
    return 0;
}

std::optional<Sha256Digest> parse_sha256(const std::string& text)
{
    if (text.size() != 64)
        return std::nullopt;
    Sha256Digest digest{};
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast keeps bytes above 0x7F from reaching tolower as negative values, for which it
        // is not defined.
        const int c = std::tolower(static_cast<unsigned char>(text[i]));
        if (!std::isxdigit(c))
            return std::nullopt;
        const int value = std::isdigit(c) ? c - '0' : c - 'a' + 10;
        // Two digits make a byte, high half first: "a7" leaves 0x0a after the a and 0xa7 after the
        // 7.
        digest[i / 2] = static_cast<std::uint8_t>(digest[i / 2] << 4 | value);
    }
    return digest;
}

}  // namespace tovan::cli
