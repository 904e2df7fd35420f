// Enter at start-up on a real X server: with a remembered port that opens,
// the key goes to the focused file button, which opens the file dialog, and
// the program stays up.
#include "../ui/ui_fixture.h"
#include "res/texts.h"

namespace tovan::test {
namespace {

class StartFocus : public UiTest {};

TEST_F(StartFocus, EnterWithARememberedPortOpensTheFileDialog)
{
    start_device();
    settings.write_string(kSettingsSection, "COM", device->slave_path());
    start_dialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    ASSERT_TRUE(dialog->port_open());
    QWidget* focus = dialog->focusWidget();
    ASSERT_EQ(focus, item(res::kIdFileButton));

    modals.then(cancel_it());  // the file dialog
    QTest::keyClick(focus, Qt::Key_Return);

    EXPECT_EQ(modals.seen, (std::vector<std::string>{"QFileDialog", text::kCancelledByUser}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(setting("X"), "<absent>");  // not closed: nothing saved
}

}  // namespace
}  // namespace tovan::test
