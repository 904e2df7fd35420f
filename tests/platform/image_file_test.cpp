// Reading the update image: pieces land in their places, the end is told
// apart, readers share the file and a locking writer keeps them out.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/image_file.h"
#include "tests/support/file_bytes.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;

class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir);
        bytes.resize(1000);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 7);
        test::write_file(path, bytes);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Opens the image and reads it whole: 0, or the open's error code.
    static int read_whole(const std::string& name, std::vector<std::uint8_t>& out)
    {
        ImageFile image;
        if (image.open(name) != 0)
            return image.last_error();
        std::uint64_t length = 0;
        EXPECT_EQ(image.length(length), 0);
        out.assign(length, 0);
        EXPECT_EQ(image.read_exact(out.data(), out.size()), 0);
        return 0;
    }

    const fs::path dir = fs::temp_directory_path() / ("tovan-image-" + std::to_string(::getpid()));
    const std::string path = (dir / "image.bin").string();
    std::vector<std::uint8_t> bytes;
};

TEST_F(ImageFileTest, PiecesLandAtTheirStrideAndTheEndIsTruncation)
{
    ImageFile image;
    ASSERT_EQ(image.open(path), 0);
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
}

TEST_F(ImageFileTest, ReadersInThisProgramAndAnotherShareTheImageAndKeepLockingWritersOut)
{
    // Another program opens the image first and keeps it open until told.
    int opened[2], done[2];
    ASSERT_EQ(::pipe(opened), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(done[1]);
        ImageFile theirs;
        const char result = theirs.open(path) == 0 ? 'y' : 'n';
        char end = 0;
        const bool ok = ::write(opened[1], &result, 1) == 1 && ::read(done[0], &end, 1) >= 0;
        ::_exit(ok ? 0 : 1);
    }
    ::close(done[0]);
    ::close(opened[1]);
    ASSERT_GT(pid, 0);
    char theirs = 0;
    EXPECT_EQ(::read(opened[0], &theirs, 1), 1);
    EXPECT_EQ(theirs, 'y');

    // This program reads it meanwhile, twice at once.
    ImageFile first;
    EXPECT_EQ(first.open(path), 0) << first.last_error();
    std::vector<std::uint8_t> seen;
    EXPECT_EQ(read_whole(path, seen), 0);
    EXPECT_EQ(seen, bytes);

    ::close(done[1]);
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::close(opened[0]);

    // A writer that asks for the file's lock does not get it while it is read.
    const int writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(::flock(writer, LOCK_EX | LOCK_NB), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    first.close();
    EXPECT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
    ::close(writer);
}

TEST_F(ImageFileTest, AWriterHoldingTheLockKeepsTheImageClosedUntilItIsDone)
{
    const int writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    ImageFile image;
    EXPECT_EQ(image.open(path), -1);
    EXPECT_EQ(image.last_error(), kImageBeingWritten);
    ::close(writer);
    EXPECT_EQ(image.open(path), 0);
}

TEST_F(ImageFileTest, WhatIsNoRegularFileDoesNotOpen)
{
    const std::string fifo = (dir / "fifo.bin").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const struct {
        std::string path;
        int code;
    } cases[] = {
        {(dir / "missing.bin").string(), ENOENT},
        {dir.string(), EISDIR},
        {fifo, kImageNotRegularFile},  // no writer: a blocking open would never return
        {"/dev/null", kImageNotRegularFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ImageFile image;
        EXPECT_EQ(image.open(c.path), -1);
        EXPECT_EQ(image.last_error(), c.code);
    }
}

}  // namespace
}  // namespace tovan
