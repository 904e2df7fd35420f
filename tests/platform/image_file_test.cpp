// Reading the update image: pieces land in their places, the end is told apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "platform/image_file.h"

namespace tovan {
namespace {

TEST(ImageFile, PiecesLandAtTheirStrideAndTheEndIsTruncation)
{
    const auto path = std::filesystem::temp_directory_path() /
                      ("tovan-image-" + std::to_string(::getpid()) + ".bin");
    std::vector<std::uint8_t> bytes(1000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 1000);

    ImageFile image;
    ASSERT_EQ(image.open(path.string()), 0);
    std::vector<std::uint8_t> block(3 * 302, 0xEE);
    ASSERT_EQ(image.read_pieces(block.data(), 3, 300, 302), 0);
    for (std::size_t piece = 0; piece < 3; ++piece) {
        SCOPED_TRACE(piece);
        EXPECT_TRUE(std::equal(bytes.begin() + piece * 300, bytes.begin() + piece * 300 + 300,
                               block.begin() + piece * 302));
        EXPECT_EQ(block[piece * 302 + 300], 0xEE);  // the gap behind each piece is left alone
        EXPECT_EQ(block[piece * 302 + 301], 0xEE);
    }
    EXPECT_EQ(image.read_pieces(block.data(), 0, 300, 302), 0);
    EXPECT_EQ(image.read_pieces(block.data(), 2, 0, 2), 0);  // empty pieces read nothing

    // 100 bytes are left: a second piece of 60 runs past the end.
    EXPECT_EQ(image.read_pieces(block.data(), 2, 60, 62), -1);
    EXPECT_TRUE(image.truncated());
    image.close();
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace tovan
