// CTovanApp on every backend: the settings file beside the program, the
// program's name on every message box, and the main dialog run until its
// close path ends it.
#include "ui/ctovan_app.h"
#include "desktop_fixture.h"

namespace tovan::test {
namespace {

fs::path as_path(const std::string& utf8_text) { return fs::path(std::u8string(utf8_text.begin(), utf8_text.end())); }

TEST_F(DesktopTest, AppRunsTheMainDialogWithItsSettingsBesideTheProgram)
{
    fs::create_directories(dir / "bin");
    kit::set_application_name("");  // the app names itself
    CTovanApp app(utf8(dir / "bin" / "Tovan"));
    modals.then([](Window d) {
        EXPECT_TRUE(drive::visible(d));
        drive::press(d, kit::IDCANCEL);
    });

    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(as_path(app.settings_path()), dir / "bin" / "Tovan.ini");
    // Each box is checked for its caption and owner as it is answered.
    EXPECT_EQ(modals.seen, (Seen{text::kChoosePort, text::kMainCaption}));
    EXPECT_EQ(kit::main_window(), nullptr);

    SettingsFile written(utf8(dir / "bin" / "Tovan.ini"));
    EXPECT_EQ(written.get_int(kSettingsSection, "X", 0), 10);
    EXPECT_EQ(written.get_int(kSettingsSection, "Y", 0), 10);
    EXPECT_EQ(app.ExitInstance(), 0);
}

// A termination signal while start-up asks for a port: once that box is
// closed the program ends through the close path, without running on.
TEST_F(DesktopTest, AppEndsOnASignalThatCameWhileStartUpAskedForAPort)
{
    fs::create_directories(dir / "bin");
    CTovanApp app(utf8(dir / "bin" / "Tovan"));
    modals.on_box = [&](Window) {
        ASSERT_EQ(drive::raise_close_signal(drive::close_signals().front()), 0);
        drive::handle_events();  // the request reaches the window
    };
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(modals.seen, Seen{text::kChoosePort});  // the dialog never ran
    SettingsFile written(utf8(dir / "bin" / "Tovan.ini"));
    EXPECT_EQ(written.get_int(kSettingsSection, "X", 0), 10);
    EXPECT_EQ(app.ExitInstance(), 0);
}

}  // namespace
}  // namespace tovan::test
