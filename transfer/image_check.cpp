/*
 * Decides whether an image can be sent and whether its bytes are still the ones checked.
 * check_image opens and lays out the file through open_image, then hashes it in one pass if a
 * digest is wanted. ImageWatch holds such a digest and builds a second one from the bytes handed
 * to it, and changed() compares the two.
 */
#include "transfer/image_check.h"

#include <vector>

#include "res/texts.h"
#include "transfer/error_text.h"

namespace tovan {

int open_image(ImageFile& image, const std::string& path, ImageLayout& layout, Failure& failure)
{
    std::uint64_t length = 0;
    if (image.open(path) != 0 || image.length(length) != 0) {
        failure = failure_of(image.last_error(), text::kFileOpenFailed, FailureCause::ImageOpen);
        return -1;
    }
    const auto laid_out = layout_for(length);
    if (!laid_out) {
        failure = failure_of(0, text::kImageTooLarge, FailureCause::ImageTooLarge);
        failure.length = length;
        return -1;
    }
    layout = *laid_out;
    return 0;
}

Failure read_failure(const ImageFile& image)
{
    // Asked before the error code, because a short read may leave no code behind.
    if (image.truncated())
        return failure_of(0, text::kImageTruncated, FailureCause::ImageRead);
    const int code = image.last_error();
    if (code == kImageLongerThanLength)
        return failure_of(code, text::kImageLongerThanLength, FailureCause::ImageRead);
    return failure_of(code, format_error(text::kImageReadFailed, code), FailureCause::ImageRead);
}

int check_image(const std::string& path, ImageDigest* digest, Failure& failure)
{
    ImageFile image;
    ImageLayout layout;
    if (open_image(image, path, layout, failure) != 0)
        return -1;
    if (!digest)
        return 0;
    Sha256 sha;
    std::vector<std::uint8_t> buffer(1 << 16);
    // A 150,000-byte image is read as 65,536, 65,536 and 18,928 bytes; an empty one skips the
    // loop.
    for (std::uint64_t left = layout.length; left > 0;) {
        const std::size_t size = left < buffer.size() ? static_cast<std::size_t>(left) : buffer.size();
        if (image.read_exact(buffer.data(), size) != 0) {
            failure = read_failure(image);
            return -1;
        }
        sha.update(buffer.data(), size);
        left -= size;
    }
    // The loop stops at the length taken on opening, so bytes beyond it can only show up here.
    if (image.read_end() != 0) {
        failure = read_failure(image);
        return -1;
    }
    // Written only after the whole read succeeded, so a failure leaves the caller's digest
    // untouched.
    digest->length = layout.length;
    digest->sha256 = sha.finish();
    return 0;
}

void ImageWatch::read(const std::uint8_t* data, std::size_t size)
{
    read_.update(data, size);
    length_ += size;
}

std::optional<Sha256Digest> ImageWatch::changed()
{
    const Sha256Digest read = read_.finish();
    if (length_ == checked_.length && read == checked_.sha256)
        return std::nullopt;
    return read;
}

}  // namespace tovan
