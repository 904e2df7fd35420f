// The desktop utility's tests: real widgets on the toolkit's offscreen platform.
// The toolkit starts only when tests run, not when they are listed, as the
// programs start it (the kit's Toolkit, with the toolkit's own translations).
#include <gtest/gtest.h>
#include <memory>

#include "ui/kit/toolkit.h"

namespace {

class Toolkit : public ::testing::Environment {
public:
    void SetUp() override { toolkit_ = std::make_unique<tovan::kit::Toolkit>(1, argv_); }
    void TearDown() override { toolkit_.reset(); }

private:
    char name_[9] = "ui_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<tovan::kit::Toolkit> toolkit_;
};

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new Toolkit);
    return RUN_ALL_TESTS();
}
