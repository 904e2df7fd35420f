// The desktop program's boxes on the Win32 backend, what only the real
// windows show: the version box's static texts and the about box's icon. The
// scenarios every backend runs are in tests/desktop.
#include "platform/windows_text.h"
#include "tests/desktop/desktop_fixture.h"
#include "ui/kit/win32/window_text_win32.h"

// Last: its IDOK and IDCANCEL macros would take the kit's constants' names.
#include <windows.h>

namespace tovan::test {
namespace {

constexpr unsigned kAboutCommand = 0x0010;

HWND hwnd(Window window) { return static_cast<HWND>(window.native()); }

std::string class_of(HWND window)
{
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return utf8_from_wide(name);
}

TEST_F(DesktopTest, VersionBoxTextsAndAboutBoxIcon)
{
    start_dialog();
    std::vector<std::string> version_texts;
    bool about_icon = false;
    modals.then([&](Window version) {
        for (HWND child = ::GetWindow(hwnd(version), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            if (class_of(child) == "Static" && !kit::window_text(child).empty())
                version_texts.push_back(kit::window_text(child));
        }
        drive::key(version, drive::Key::enter);  // the default push button, OK
    });
    modals.then([&](Window about) {
        for (HWND child = ::GetWindow(hwnd(about), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            if ((::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                about_icon = ::SendMessageW(child, STM_GETICON, 0, 0) != 0;
        }
        press_ok()(about);
    });
    modals.seen.clear();
    press(res::kIdVersionButton);
    dialog->OnSysCommand(kAboutCommand, 0);
    EXPECT_EQ(modals.seen, (Seen{text::kVersionCaption, text::kAboutCaption}));
    EXPECT_EQ(version_texts, (std::vector<std::string>{text::kVersionLine, text::kVersionModels}));
    EXPECT_TRUE(about_icon);
}

}  // namespace
}  // namespace tovan::test
