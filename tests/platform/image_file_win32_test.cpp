// The update image on Windows: real files, a real folder, a device name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <windows.h>

#include "platform/image_file.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;

class ImageFileWin32 : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / "tovan-image-test";
        fs::create_directories(dir);
        // A Japanese name: the path travels as UTF-8 and opens as wide text.
        path = dir / fs::path(u8"更新ﾌｧｲﾙ.bin");
        // The temporary stream closes at the end of this statement, so the ten bytes are on disk
        // and no write handle is left to block the image's open.
        std::ofstream(path, std::ios::binary).write("0123456789", 10);
    }
    void TearDown() override { fs::remove_all(dir); }
    // ImageFile takes its path as UTF-8 bytes. They are copied one by one because u8string() may
    // return a string of char8_t.
    std::string utf8(const fs::path& p) const
    {
        const auto s = p.u8string();
        return std::string(s.begin(), s.end());
    }
    fs::path dir, path;
};

TEST_F(ImageFileWin32, ReadsTheWholeFileAndTellsATruncatedOne)
{
    ImageFile image;
    ASSERT_EQ(image.open(utf8(path)), 0) << image.last_error();
    std::uint64_t length = 0;
    ASSERT_EQ(image.length(length), 0);
    EXPECT_EQ(length, 10U);
    std::uint8_t buf[16] = {};
    // The next read goes on where this one ends, at byte 4 of 10, so asking for 7 runs past the
    // end.
    ASSERT_EQ(image.read_exact(buf, 4), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "0123");
    EXPECT_EQ(image.read_exact(buf, 7), -1);  // 6 bytes left
    EXPECT_TRUE(image.truncated());
}

TEST_F(ImageFileWin32, ReadersShareTheImageAndWritersAreKeptOut)
{
    // Shares both reading and writing, so a refusal comes from what the open image denies, not
    // from what this handle asks to keep for itself.
    const auto open_for_writing = [&] {
        return ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    ImageFile image, second;
    ASSERT_EQ(image.open(utf8(path)), 0);
    ASSERT_EQ(second.open(utf8(path)), 0) << second.last_error();
    EXPECT_EQ(open_for_writing(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    image.close();
    second.close();

    // Succeeds only once both readers have closed. The image's open then fails in turn, because it
    // does not tolerate a handle that can write, even one that shares reading.
    const HANDLE writer = open_for_writing();
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(image.open(utf8(path)), -1);
    EXPECT_EQ(image.last_error(), kImageBeingWritten);
    ::CloseHandle(writer);
    EXPECT_EQ(image.open(utf8(path)), 0);
}

TEST_F(ImageFileWin32, WhatIsNoImageFileDoesNotOpen)
{
    // The folder exists, so the missing name gives "file not found" rather than "path not found".
    // The bytes FF and FE never occur in UTF-8, so that name already fails on its way to wide
    // text.
    const struct {
        std::string path;
        int code;
    } cases[] = {
        {utf8(dir / "missing.bin"), ERROR_FILE_NOT_FOUND},
        {utf8(dir), ERROR_ACCESS_DENIED},  // a folder
        {"NUL", kImageNotRegularFile},  // a device
        {"\xFF\xFE", ERROR_NO_UNICODE_TRANSLATION},
    };
    for (const auto& c : cases) {
        ImageFile image;
        EXPECT_EQ(image.open(c.path), -1) << c.path;
        EXPECT_EQ(image.last_error(), c.code) << c.path;
    }
}

}  // namespace
}  // namespace tovan
