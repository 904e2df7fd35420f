// The main dialog on the Win32 backend as a keyboard user meets it: Enter
// at start-up presses the button that has the focus, and every modal box
// opens centred over the main window. Real windows, answered through the
// kit's modal hook, on a real settings file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/windows_text.h"
#include "res/dialog_templates.h"
#include "res/texts.h"
#include "settings/settings_file.h"
#include "ui/ctovan_dlg.h"
#include "ui/info_boxes.h"
#include "ui/kit/message_box.h"
#include "ui/kit/modal.h"
#include "ui/kit/win32/window_text_win32.h"

// Last: its IDOK and IDCANCEL macros would take the kit's constants' names.
#include <windows.h>

#include "tests/support/test_env.h"
#include "ui/kit/win32/modal_win32.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;

constexpr WPARAM kAboutCommand = 0x0010;
// The file dialog's name field: a combo box on newer systems, an edit box
// on older ones.
constexpr int kFileNameCombo = 0x047C;
constexpr int kFileNameEdit = 0x0480;

bool is_file_dialog(HWND box) { return ::GetDlgItem(box, kFileNameCombo) || ::GetDlgItem(box, kFileNameEdit); }

void click(HWND dialog, int id) { ::SendMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// The centre of a window's frame.
POINT centre_of(HWND window)
{
    RECT frame{};
    ::GetWindowRect(window, &frame);
    return {(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
}

using Answer = std::function<void(HWND)>;

// Runs the main dialog on a settings file of its own; each modal window is
// recorded by its caption ("(file dialog)" for the file dialog) and given the
// next answer, or left open and so cancelled.
class MainDialogRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / L"tovan-起動テスト";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        kit::set_application_name("Tovan");
        kit::set_modal_hook([this](HWND window) {
            shown_.push_back(is_file_dialog(window) ? "(file dialog)" : kit::window_text(window));
            if (answers_.empty())
                return;
            const Answer answer = std::move(answers_.front());
            answers_.pop_front();
            answer(window);
        });
    }

    void TearDown() override
    {
        kit::set_modal_hook({});
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string settings_path() const { return utf8_from_wide((dir_ / "Tovan.ini").wstring()); }

    void run_main()
    {
        SettingsFile settings(settings_path());
        ui::CTovanDlg dialog(settings);
        kit::set_main_window(&dialog);
        dialog.DoModal();
        kit::set_main_window(nullptr);
    }

    fs::path dir_;
    std::deque<Answer> answers_;
    std::vector<std::string> shown_;
};

// The file button has the focus at start-up; Enter presses it whether a
// remembered port opened or the port had to be asked for, and the program
// stays up behind the file dialog.
TEST_F(MainDialogRun, EnterAtStartUpOpensTheFileDialog)
{
    const std::string sim_port = test::env("TOVAN_TEST_SIM_PORT");
    ASSERT_FALSE(sim_port.empty()) << "TOVAN_TEST_SIM_PORT is not set";
    const struct {
        const char* name;
        std::string remembered_port;
        std::vector<std::string> boxes_first;
    } starts[] = {
        {"remembered port", sim_port, {}},
        {"no settings", "", {"Tovan"}},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.name);
        fs::remove(dir_ / "Tovan.ini");
        if (!start.remembered_port.empty()) {
            SettingsFile settings(settings_path());
            ASSERT_EQ(settings.write_string(kSettingsSection, "COM", start.remembered_port), 0);
        }
        shown_.clear();
        bool up_behind_the_file_dialog = false;
        for (size_t i = 0; i < start.boxes_first.size(); ++i)
            answers_.push_back([](HWND box) { click(box, IDOK); });
        answers_.push_back([](HWND main) {
            EXPECT_EQ(::GetFocus(), ::GetDlgItem(main, res::kIdFileButton));
            ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
        });
        answers_.push_back([&](HWND file_dialog) {
            const HWND main = ::GetWindow(file_dialog, GW_OWNER);
            up_behind_the_file_dialog = main && ::IsWindowVisible(main);
            click(file_dialog, IDCANCEL);
        });
        answers_.push_back([](HWND box) { click(box, IDOK); });  // "cancelled"
        run_main();
        std::vector<std::string> wanted = start.boxes_first;
        wanted.insert(wanted.end(), {text::kMainCaption, "(file dialog)", "Tovan"});
        EXPECT_EQ(shown_, wanted);
        EXPECT_TRUE(up_behind_the_file_dialog);
    }
}

// The port dialog, the file dialog, the message boxes after each, the
// version, about and completion boxes: each one's centre on the main
// window's, wherever the main window stands.
TEST_F(MainDialogRun, EveryModalBoxOpensCentredOverTheMainWindow)
{
    constexpr LONG kFewPixels = 2;
    // Each with room around it for the file dialog, the largest box.
    const POINT corners[] = {{300, 200}, {520, 560}};
    for (const POINT corner : corners) {
        SCOPED_TRACE(std::to_string(corner.x) + "," + std::to_string(corner.y));
        POINT main_centre{};
        std::vector<std::pair<std::string, POINT>> centres;
        const Answer note_and_close = [&](HWND box) {
            centres.emplace_back(is_file_dialog(box) ? "(file dialog)" : kit::window_text(box), centre_of(box));
            ::PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0);
        };
        const Answer press_ok = [](HWND box) { click(box, IDOK); };
        answers_ = {press_ok,  // "choose a port"
                    [&](HWND main) {
                        ::SetWindowPos(main, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                        main_centre = centre_of(main);
                        answers_ = {note_and_close, note_and_close};  // then the "cancelled" box
                        click(main, res::kIdPortButton);
                        answers_ = {note_and_close, note_and_close};
                        click(main, res::kIdFileButton);
                        answers_ = {note_and_close};
                        click(main, res::kIdVersionButton);
                        answers_ = {note_and_close};
                        ::SendMessageW(main, WM_SYSCOMMAND, kAboutCommand, 0);
                        answers_ = {note_and_close};
                        ui::CSuccessDlg completion;
                        completion.DoModal();
                    }};
        run_main();
        const char* const wanted[] = {text::kPortDialogCaption, "Tovan", "(file dialog)", "Tovan",
                                      text::kVersionCaption, text::kAboutCaption, text::kCompletionCaption};
        ASSERT_EQ(centres.size(), std::size(wanted));
        for (size_t i = 0; i < centres.size(); ++i) {
            const auto& [caption, centre] = centres[i];
            EXPECT_EQ(caption, wanted[i]);
            EXPECT_LE(std::labs(centre.x - main_centre.x), kFewPixels) << caption << " x " << centre.x;
            EXPECT_LE(std::labs(centre.y - main_centre.y), kFewPixels) << caption << " y " << centre.y;
        }
    }
}

}  // namespace
}  // namespace tovan
