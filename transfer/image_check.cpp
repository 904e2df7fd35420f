#include "transfer/image_check.h"

#include <vector>

#include "res/texts.h"
#include "transfer/error_text.h"

namespace tovan {

int open_image(ImageFile& image, const std::string& path, ImageLayout& layout, ImageFault& fault)
{
    std::uint64_t length = 0;
    if (image.open(path) != 0 || image.length(length) != 0) {
        fault = {ImageFault::Kind::OpenFailed, image.last_error(), 0, text::kFileOpenFailed};
        return -1;
    }
    const auto laid_out = layout_for(length);
    if (!laid_out) {
        fault = {ImageFault::Kind::TooLarge, 0, length, text::kImageTooLarge};
        return -1;
    }
    layout = *laid_out;
    return 0;
}

ImageFault read_fault(const ImageFile& image)
{
    if (image.truncated())
        return {ImageFault::Kind::ReadFailed, 0, 0, text::kImageTruncated};
    if (image.last_error() == kImageLongerThanLength)
        return {ImageFault::Kind::ReadFailed, kImageLongerThanLength, 0, text::kImageLongerThanLength};
    return {ImageFault::Kind::ReadFailed, image.last_error(), 0,
            format_error(text::kImageReadFailed, image.last_error())};
}

int check_image(const std::string& path, ImageDigest* digest, ImageFault& fault)
{
    ImageFile image;
    ImageLayout layout;
    if (open_image(image, path, layout, fault) != 0)
        return -1;
    if (!digest)
        return 0;
    Sha256 sha;
    std::vector<std::uint8_t> buffer(1 << 16);
    for (std::uint64_t left = layout.length; left > 0;) {
        const std::size_t size = left < buffer.size() ? static_cast<std::size_t>(left) : buffer.size();
        if (image.read_exact(buffer.data(), size) != 0) {
            fault = read_fault(image);
            return -1;
        }
        sha.update(buffer.data(), size);
        left -= size;
    }
    if (image.read_end() != 0) {
        fault = read_fault(image);
        return -1;
    }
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
