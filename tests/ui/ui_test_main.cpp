// The desktop utility's tests: real widgets on the toolkit's offscreen platform.
// The toolkit starts only when tests run, not when they are listed.
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

class Toolkit : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[9] = "ui_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new Toolkit);
    return RUN_ALL_TESTS();
}
