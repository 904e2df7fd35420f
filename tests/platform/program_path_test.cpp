/*
 * Checks that program_path gives an absolute path to an existing regular file named
 * platform_tests, so renaming that binary fails here.
 */
#include "platform/program_path.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

TEST(ProgramPath, NamesThisTestProgram)
{
    const std::string path = tovan::program_path();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(std::filesystem::path(path).filename(), "platform_tests");
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

}  // namespace
