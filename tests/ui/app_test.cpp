// CTovanApp: the settings file beside the program, the program's name on every
// message box, and the main dialog run until its close path ends it.
#include <csignal>

#include "ui/ctovan_app.h"
#include "res/texts.h"
#include "ui_fixture.h"

namespace tovan::test {
namespace {

TEST_F(UiTest, AppRunsTheMainDialogWithItsSettingsBesideTheProgram)
{
    fs::create_directories(dir / "bin");
    CTovanApp app((dir / "bin" / "Tovan").string());
    std::vector<std::string> captions;
    modals.on_box = [&](QMessageBox& box) {
        captions.push_back(box.windowTitle().toStdString());
        EXPECT_TRUE(dynamic_cast<ui::CTovanDlg*>(box.parentWidget()));
    };
    modals.then([](QDialog& d) {
        EXPECT_TRUE(d.isVisible());
        click(static_cast<ui::CTovanDlg&>(d).GetDlgItem(kit::IDCANCEL));
    });

    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.settings_path(), (dir / "bin" / "Tovan.ini").string());
    EXPECT_EQ(modals.seen, (std::vector<std::string>{text::kChoosePort, "CTovanDlg"}));
    EXPECT_EQ(captions, std::vector<std::string>{"Tovan"});
    EXPECT_EQ(kit::main_window(), nullptr);

    SettingsFile written((dir / "bin" / "Tovan.ini").string());
    EXPECT_EQ(written.get_int(kSettingsSection, "X", 0), 10);
    EXPECT_EQ(written.get_int(kSettingsSection, "Y", 0), 10);
    EXPECT_EQ(app.ExitInstance(), 0);
}

// A termination signal while start-up asks for a port: once that box is
// closed the program ends through the close path, without running on.
TEST_F(UiTest, AppEndsOnASignalThatCameWhileStartUpAskedForAPort)
{
    fs::create_directories(dir / "bin");
    CTovanApp app((dir / "bin" / "Tovan").string());
    modals.on_box = [&](QMessageBox&) {
        ::raise(SIGTERM);
        QCoreApplication::processEvents();  // the request reaches the window
    };
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(modals.seen, std::vector<std::string>{text::kChoosePort});  // the dialog never ran
    SettingsFile written((dir / "bin" / "Tovan.ini").string());
    EXPECT_EQ(written.get_int(kSettingsSection, "X", 0), 10);
    EXPECT_EQ(app.ExitInstance(), 0);
}

}  // namespace
}  // namespace tovan::test
