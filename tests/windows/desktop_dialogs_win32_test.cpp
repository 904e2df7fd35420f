// The desktop program's dialogs on the Win32 backend, in-process: the real
// windows are answered through the kit's modal hook (clicks, texts typed
// into controls, keys posted into the modal loop), against a real settings
// file and, for the transfer, tovan-sim behind a COM port.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/windows_text.h"
#include "res/dialog_templates.h"
#include "settings/settings_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/random_bytes.h"
#include "transfer/port_setup.h"
#include "ui/ctovan_dlg.h"
#include "ui/kit/message_box.h"
#include "ui/kit/modal.h"
#include "ui/kit/win32/window_text_win32.h"

// Last: its IDOK and IDCANCEL macros would take the kit's constants' names.
#include <windows.h>
#include <commctrl.h>

#include "test_env.h"
#include "ui/kit/win32/modal_win32.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kAboutCommand = 0x0010;
// The file dialog's name field: a combo box on newer systems, an edit box
// on older ones.
constexpr int kFileNameCombo = 0x047C;
constexpr int kFileNameEdit = 0x0480;


std::string class_of(HWND window)
{
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return utf8_from_wide(name);
}

// The texts of a window's static controls, in creation order.
std::vector<std::string> static_texts(HWND window)
{
    std::vector<std::string> texts;
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (class_of(child) == "Static" && !kit::window_text(child).empty())
            texts.push_back(kit::window_text(child));
    }
    return texts;
}

HWND file_name_field(HWND box)
{
    const HWND combo = ::GetDlgItem(box, kFileNameCombo);
    return combo ? combo : ::GetDlgItem(box, kFileNameEdit);
}

void click(HWND dialog, int id) { ::SendMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

bool enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)); }

// A key for the dialog's modal loop, handled once the hook returns.
void post_key(HWND dialog, WPARAM key) { ::PostMessageW(dialog, WM_KEYDOWN, key, 0); }

// A top-level window of this process with exactly this caption, or null.
HWND window_captioned(const char* caption)
{
    struct Search {
        std::wstring caption;
        HWND found = nullptr;
    } search{wide_from_utf8(caption)};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            DWORD process = 0;
            ::GetWindowThreadProcessId(window, &process);
            wchar_t text[128] = {};
            ::GetWindowTextW(window, text, 128);
            if (process == ::GetCurrentProcessId() && s.caption == text) {
                s.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

using Answer = std::function<void(HWND)>;

// Answers each modal window in turn and keeps what was shown: the caption,
// with the text for a message box, "(file dialog)" for the file dialog.
class DesktopDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / L"tovan-画面テスト";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ini_ = dir_ / "Tovan.ini";
        kit::set_application_name("Tovan");
        kit::set_modal_hook([this](HWND window) { on_shown(window); });
    }

    void TearDown() override
    {
        kit::set_modal_hook({});
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(dir_, ignored);
    }

    void on_shown(HWND window)
    {
        const std::string caption = kit::window_text(window);
        if (file_name_field(window))
            shown_.push_back("(file dialog)");
        else if (caption == "Tovan") {
            shown_.push_back("Tovan: " + (static_texts(window).empty() ? "" : static_texts(window).back()));
            expect_message_box_form(window);
        }
        else
            shown_.push_back(caption);
        if (answers_.empty())
            return;  // left open: cancelled
        const Answer answer = std::move(answers_.front());
        answers_.pop_front();
        answer(window);
    }

    // Every message box: one OK button, the warning icon, the main window
    // as its owner.
    void expect_message_box_form(HWND box) const
    {
        std::vector<HWND> buttons;
        HICON icon = nullptr;
        for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            if (class_of(child) == "Button")
                buttons.push_back(child);
            else if (class_of(child) == "Static" && (::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                icon = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
        }
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(::GetDlgCtrlID(buttons[0]), IDOK);
        EXPECT_EQ(icon, ::LoadIconA(nullptr, IDI_WARNING));  // the system's shared icon
        if (main_) {
            EXPECT_EQ(::GetWindow(box, GW_OWNER), main_->GetSafeHwnd());
        }
    }

    // Runs the main dialog on the settings file until it closes.
    void run_main()
    {
        SettingsFile settings(utf8_from_wide(ini_.wstring()));
        ui::CTovanDlg dialog(settings);
        dialog.set_settle_wait([this](unsigned) { on_settle(); });
        main_ = &dialog;
        kit::set_main_window(&dialog);
        dialog.DoModal();
        kit::set_main_window(nullptr);
        main_ = nullptr;
    }

    void remember(const char* key, const std::string& value)
    {
        SettingsFile settings(utf8_from_wide(ini_.wstring()));
        ASSERT_EQ(settings.write_string(kSettingsSection, key, value), 0);
    }

    std::string remembered(const char* key) const
    {
        return SettingsFile(utf8_from_wide(ini_.wstring())).get_string(kSettingsSection, key, "(none)");
    }

    // On the transfer's worker, at each settling wait: what the windows show.
    virtual void on_settle() {}

    // Answers.
    static Answer press(int id) { return [id](HWND box) { click(box, id); }; }
    static Answer choose_file(const fs::path& file)
    {
        return [file](HWND box) {
            ::SetWindowTextW(file_name_field(box), file.wstring().c_str());
            click(box, IDOK);
        };
    }
    static Answer type_port(const std::string& name)
    {
        return [name](HWND dialog) {
            const HWND field = ::GetWindow(::GetDlgItem(dialog, res::kIdPortList), GW_CHILD);
            ::SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide_from_utf8(name).c_str()));
            click(dialog, IDOK);
        };
    }

    std::string sim_port() const { return test::env("TOVAN_TEST_SIM_PORT"); }

    fs::path dir_;
    fs::path ini_;
    std::deque<Answer> answers_;
    std::vector<std::string> shown_;
    ui::CTovanDlg* main_ = nullptr;
};

const std::string kChoosePortBox = std::string("Tovan: ") + text::kChoosePort;
const std::string kCancelledBox = std::string("Tovan: ") + text::kCancelledByUser;

TEST_F(DesktopDialogs, StartWithoutSettingsAsksForAPortAndEscSavesThePosition)
{
    answers_ = {press(IDOK), [](HWND main) {
                    EXPECT_TRUE(::IsWindowVisible(main));
                    EXPECT_TRUE(enabled(main, res::kIdPortButton));
                    EXPECT_TRUE(enabled(main, res::kIdFileButton));
                    EXPECT_FALSE(enabled(main, res::kIdStartButton));
                    EXPECT_EQ(kit::window_text(::GetDlgItem(main, res::kIdPortBox)), text::kPortPrompt);
                    EXPECT_EQ(kit::window_text(::GetDlgItem(main, res::kIdFileBox)), text::kFilePrompt);
                    // The focus is on the first enabled tab stop.
                    EXPECT_EQ(::GetFocus(), ::GetDlgItem(main, res::kIdFileButton));
                    ::SetWindowPos(main, nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                    post_key(main, VK_ESCAPE);
                }};
    run_main();
    EXPECT_EQ(shown_, (std::vector<std::string>{kChoosePortBox, text::kMainCaption}));
    EXPECT_EQ(remembered("X"), "123");
    EXPECT_EQ(remembered("Y"), "77");
}

TEST_F(DesktopDialogs, StartWithARememberedPort)
{
    ASSERT_FALSE(sim_port().empty()) << "TOVAN_TEST_SIM_PORT is not set";
    // A port that opens, and one that names no port (its failure, then the
    // request to choose).
    SerialLine line;
    PortFailure failure;
    ASSERT_EQ(open_port(line, "COM19", failure), -1);
    const struct {
        std::string port;
        std::vector<std::string> boxes;
        bool port_button;
    } cases[] = {
        {sim_port(), {}, false},
        {"COM19", {"Tovan: " + port_failure_text(failure), kChoosePortBox}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        remember("COM", c.port);
        shown_.clear();
        for (size_t i = 0; i < c.boxes.size(); ++i)
            answers_.push_back(press(IDOK));
        answers_.push_back([&c](HWND main) {
            EXPECT_EQ(enabled(main, res::kIdPortButton), c.port_button);
            EXPECT_EQ(kit::window_text(::GetDlgItem(main, res::kIdPortBox)), c.port_button ? text::kPortPrompt : c.port);
            EXPECT_FALSE(enabled(main, res::kIdStartButton));
        });
        run_main();
        std::vector<std::string> wanted = c.boxes;
        wanted.push_back(text::kMainCaption);
        EXPECT_EQ(shown_, wanted);
    }
}

TEST_F(DesktopDialogs, PortDialogListsTwentyComPortsThenTheOthersPresent)
{
    std::vector<std::string> entries;
    answers_ = {press(IDOK), [](HWND main) { click(main, res::kIdPortButton); },
                [&entries](HWND dialog) {
                    const HWND list = ::GetDlgItem(dialog, res::kIdPortList);
                    const int count = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
                    for (int i = 0; i < count; ++i) {
                        wchar_t entry[256] = {};
                        ::SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry));
                        entries.push_back(utf8_from_wide(entry));
                    }
                    post_key(dialog, VK_ESCAPE);
                },
                press(IDOK)};
    run_main();
    ASSERT_GE(entries.size(), 20U);
    for (int n = 1; n <= 20; ++n)
        EXPECT_EQ(entries[n - 1], "COM" + std::to_string(n));
    // The stage's ports COM5 to COM18 are among the twenty: not listed twice.
    for (size_t i = 20; i < entries.size(); ++i)
        EXPECT_EQ(std::count(entries.begin(), entries.end(), entries[i]), 1) << entries[i];
    EXPECT_EQ(shown_, (std::vector<std::string>{kChoosePortBox, text::kMainCaption, text::kPortDialogCaption,
                                                kCancelledBox}));
}

// The roads to Start: port and file in either order, and cancelling either.
TEST_F(DesktopDialogs, StartIsEnabledOnceBothPortAndFileAreChosen)
{
    ASSERT_FALSE(sim_port().empty()) << "TOVAN_TEST_SIM_PORT is not set";
    const fs::path image = dir_ / L"更新イメージ.bin";
    test::write_file(image, test::random_bytes(100, 1));
    struct Step {
        int button;
        Answer answer;
        bool cancels = false;  // then the "cancelled" box follows
    };
    const Step port{res::kIdPortButton, type_port(sim_port())};
    const Step file{res::kIdFileButton, choose_file(image)};
    const Step cancel_port{res::kIdPortButton, press(IDCANCEL), true};
    const Step cancel_file{res::kIdFileButton, press(IDCANCEL), true};
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<bool> start_after;  // Start's state after each step
        std::vector<std::string> port_texts;
    } roads[] = {
        {"file then port", {file, port}, {false, true}, {text::kPortPrompt, sim_port()}},
        {"port then file", {port, file}, {false, true}, {sim_port(), sim_port()}},
        {"port, file, port cancelled", {port, file, cancel_port}, {false, true, false},
         {sim_port(), sim_port(), text::kPortPrompt}},
        {"port, file, file cancelled", {port, file, cancel_file}, {false, true, false},
         {sim_port(), sim_port(), sim_port()}},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        fs::remove(ini_);
        answers_ = {press(IDOK), [&](HWND main) {
                        for (size_t i = 0; i < road.steps.size(); ++i) {
                            answers_.push_front(road.steps[i].answer);
                            if (road.steps[i].cancels)
                                answers_.insert(answers_.begin() + 1, press(IDOK));
                            click(main, road.steps[i].button);
                            EXPECT_EQ(enabled(main, res::kIdStartButton), road.start_after[i]) << i;
                            EXPECT_EQ(kit::window_text(::GetDlgItem(main, res::kIdPortBox)), road.port_texts[i]) << i;
                        }
                    }};
        run_main();
    }
    // The chosen file is remembered with its full path, and its folder is
    // where the file dialog starts next time.
    EXPECT_EQ(fs::path(wide_from_utf8(remembered("FileName"))), image);
}

TEST_F(DesktopDialogs, CloseBoxExitButtonAndEnterEachSaveThePosition)
{
    const struct {
        const char* name;
        std::function<void(HWND)> close;
    } paths[] = {
        {"Exit button", [](HWND main) { click(main, IDCANCEL); }},
        {"system menu close", [](HWND main) { ::PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"close message", [](HWND main) { ::PostMessageW(main, WM_CLOSE, 0, 0); }},
        {"Enter on the file box", [](HWND main) {
             ::SendMessageW(main, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(::GetDlgItem(main, res::kIdFileBox)), TRUE);
             post_key(::GetDlgItem(main, res::kIdFileBox), VK_RETURN);
         }},
    };
    int x = 40;
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        x += 10;
        fs::remove(ini_);
        answers_ = {press(IDOK), [&](HWND main) {
                        ::SetWindowPos(main, nullptr, x, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                        path.close(main);
                    }};
        run_main();
        EXPECT_EQ(remembered("X"), std::to_string(x));
        EXPECT_EQ(remembered("Y"), "60");
    }
}

TEST_F(DesktopDialogs, VersionBoxAndAboutBoxFromTheSystemMenu)
{
    std::vector<std::string> version_texts;
    bool about_icon = false;
    answers_ = {press(IDOK),
                [](HWND main) {
                    click(main, res::kIdVersionButton);
                    const HMENU menu = ::GetSystemMenu(main, FALSE);
                    const int count = ::GetMenuItemCount(menu);
                    ASSERT_GE(count, 2);
                    EXPECT_EQ(::GetMenuState(menu, count - 2, MF_BYPOSITION) & MF_SEPARATOR, UINT{MF_SEPARATOR});
                    EXPECT_EQ(::GetMenuItemID(menu, count - 1), kAboutCommand);
                    ::SendMessageW(main, WM_SYSCOMMAND, kAboutCommand, 0);
                },
                [&](HWND version) {
                    version_texts = static_texts(version);
                    post_key(version, VK_RETURN);  // the default push button, OK
                },
                [&](HWND about) {
                    for (HWND child = ::GetWindow(about, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
                        if ((::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                            about_icon = ::SendMessageW(child, STM_GETICON, 0, 0) != 0;
                    }
                    click(about, IDOK);
                }};
    run_main();
    EXPECT_EQ(shown_, (std::vector<std::string>{kChoosePortBox, text::kMainCaption, text::kVersionCaption,
                                                text::kAboutCaption}));
    EXPECT_EQ(version_texts, (std::vector<std::string>{text::kVersionLine, text::kVersionModels}));
    EXPECT_TRUE(about_icon);
}

// A full transfer to tovan-sim: the progress window while it runs, then the
// completion box, and the image saved on the device equal to the file.
class DesktopTransfer : public DesktopDialogs {
protected:
    void on_settle() override
    {
        const HWND progress = window_captioned(text::kProgressCaption);
        progress_seen = progress && ::IsWindowVisible(progress);
        if (progress) {
            const HWND bar = ::GetDlgItem(progress, res::kIdProgressBar);
            position = static_cast<int>(::SendMessageW(bar, PBM_GETPOS, 0, 0));
            upper = static_cast<int>(::SendMessageW(bar, PBM_GETRANGE, FALSE, 0));
        }
        const HWND main = window_captioned(text::kMainCaption);
        buttons_during = enabled(main, res::kIdFileButton) || enabled(main, res::kIdStartButton);
    }

    bool progress_seen = false;
    int position = -1;
    int upper = -1;
    bool buttons_during = true;
};

TEST_F(DesktopTransfer, ImageArrivesWithProgressThenTheCompletionBox)
{
    ASSERT_FALSE(sim_port().empty()) << "TOVAN_TEST_SIM_PORT is not set";
    const fs::path saved = test::env("TOVAN_TEST_SIM_SAVE");
    ASSERT_FALSE(saved.empty()) << "TOVAN_TEST_SIM_SAVE is not set";
    fs::remove(saved);
    const fs::path image = dir_ / L"送信.bin";
    const std::vector<std::uint8_t> bytes = test::random_bytes(100000, 7);
    test::write_file(image, bytes);
    remember("COM", sim_port());
    bool progress_gone_at_completion = false;
    answers_ = {[&](HWND main) {
                    answers_.push_front(choose_file(image));
                    click(main, res::kIdFileButton);
                    ASSERT_TRUE(enabled(main, res::kIdStartButton));
                    answers_.push_front([&](HWND box) {
                        progress_gone_at_completion = window_captioned(text::kProgressCaption) == nullptr;
                        click(box, IDOK);
                    });
                    click(main, res::kIdStartButton);
                    // Start returns at once; the window answers while it runs.
                    EXPECT_TRUE(main_->transfer_running());
                    main_->transfer_task().wait();
                    EXPECT_TRUE(enabled(main, res::kIdFileButton));
                    EXPECT_TRUE(enabled(main, res::kIdStartButton));
                    post_key(main, VK_ESCAPE);
                }};
    run_main();
    EXPECT_EQ(shown_, (std::vector<std::string>{text::kMainCaption, "(file dialog)", text::kCompletionCaption}));
    EXPECT_TRUE(progress_seen);
    EXPECT_GT(upper, 0);
    EXPECT_GT(position, 0);
    EXPECT_LE(position, upper);
    EXPECT_FALSE(buttons_during);
    EXPECT_TRUE(progress_gone_at_completion);
    EXPECT_TRUE(test::file_bytes(saved) == bytes) << "the saved image differs";
}

}  // namespace
}  // namespace tovan
