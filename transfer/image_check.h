// The update image's check, one for every front end: the image opens, its
// length fits the protocol, and one read through it gives its SHA-256; while
// a download reads it again, the bytes read are checked against that digest.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/failure.h"
#include "platform/image_file.h"
#include "transfer/protocol.h"
#include "transfer/sha256.h"

namespace tovan {

struct ImageDigest {
    std::uint64_t length = 0;
    Sha256Digest sha256{};
};

// Opens the image at `path` and lays it out. 0, or -1 with `failure`
// (ImageOpen, ImageTooLarge).
[[nodiscard]] int open_image(ImageFile& image, const std::string& path, ImageLayout& layout, Failure& failure);

// A read of `image` that failed, or came back short or long (ImageRead).
Failure read_failure(const ImageFile& image);

// Opens the image and checks that it can be sent; with `digest`, reads it
// through for its SHA-256 as well. 0, or -1 with `failure`, its cause one of
// the image's.
[[nodiscard]] int check_image(const std::string& path, ImageDigest* digest, Failure& failure);

// The image's bytes as a download reads them, in file order, against the
// digest of the image as it was checked.
class ImageWatch {
public:
    explicit ImageWatch(const ImageDigest& checked) : checked_(checked) {}

    void read(const std::uint8_t* data, std::size_t size);
    // Once the whole image is read: the SHA-256 of the bytes read when they
    // are not the image checked, else nullopt. Called once.
    std::optional<Sha256Digest> changed();
    const ImageDigest& checked() const { return checked_; }

private:
    ImageDigest checked_;
    std::uint64_t length_ = 0;
    Sha256 read_;
};

}  // namespace tovan
