// The desktop program's Windows-only pieces: items of the real system menu,
// and the version block read back from this executable, which carries the
// same resources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "ui/kit/win32/system_menu_win32.h"
#include "res/texts.h"
#include "platform/windows_text.h"

namespace tovan {
namespace {

// The expected captions are UTF-8 while the Win32 calls below return UTF-16, so they are converted
// before comparing.
std::wstring wide(const char* utf8)
{
    std::wstring out;
    wide_from_utf8(utf8, out);
    return out;
}

TEST(SystemMenuWin32, AboutItemEndsTheRealSystemMenu)
{
    constexpr UINT kAbout = 0x0010;
    // Never shown; WS_SYSMENU, which needs WS_CAPTION beside it, gives the window a system menu to
    // append to.
    const HWND window = ::CreateWindowExW(0, L"STATIC", L"Tovan", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                          0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // FALSE gets this window's own copy of the menu for changing; TRUE would put the default menu
    // back instead.
    const HMENU menu = ::GetSystemMenu(window, FALSE);
    ASSERT_NE(menu, nullptr);
    const int before = ::GetMenuItemCount(menu);

    // Identifier 0 with no text is the call for a separator.
    ASSERT_EQ(append_system_menu_item(window, 0, nullptr), 0);
    ASSERT_EQ(append_system_menu_item(window, kAbout, text::kSysMenuAbout), 0);
    // Both counts are relative to `before`: the separator must sit at index `before` and the item
    // at `before + 1`, however many items the system put first.
    ASSERT_EQ(::GetMenuItemCount(menu), before + 2);
    EXPECT_EQ(::GetMenuState(menu, before, MF_BYPOSITION) & MF_SEPARATOR, UINT{MF_SEPARATOR});
    EXPECT_EQ(::GetMenuItemID(menu, before + 1), kAbout);
    // The array hides the namespace of the same name only for plain uses; a name before `::` is
    // looked up among namespaces and types, so text::kSysMenuAbout still resolves.
    wchar_t text[64] = {};
    ::GetMenuStringW(menu, kAbout, text, 64, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(text), wide(text::kSysMenuAbout));
    ::DestroyWindow(window);

    // Without a window the call must report failure with -1.
    EXPECT_EQ(append_system_menu_item(nullptr, kAbout, text::kSysMenuAbout), -1);
}

TEST(SystemMenuWin32, AppendedCommandsAreToldFromThePlatformsOwn)
{
    struct Case { UINT message; WPARAM wparam; UINT command; };
    // The system uses the low four bits of a WM_SYSCOMMAND wparam itself, so 0x001F must read as
    // command 0x0010. The platform's own SC_ commands give 0, and so does the same number arriving
    // in a WM_COMMAND.
    const Case cases[] = {
        {WM_SYSCOMMAND, 0x0010, 0x0010}, {WM_SYSCOMMAND, 0x001F, 0x0010},
        {WM_SYSCOMMAND, SC_CLOSE, 0}, {WM_SYSCOMMAND, SC_KEYMENU, 0},
        {WM_COMMAND, 0x0010, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(appended_system_command(c.message, c.wparam), c.command) << c.message << " " << c.wparam;
}

TEST(ResourcesWin32, VersionBlockNamesTheProductAndVersion)
{
    wchar_t self[MAX_PATH];
    ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0U);
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(self, &ignored);
    ASSERT_GT(size, 0U);
    std::vector<char> block(size);
    ASSERT_TRUE(::GetFileVersionInfoW(self, 0, size, block.data()));

    // VerQueryValueW sets this to point into `block`, so the vector must outlive every use.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each DWORD packs two parts, the higher in the upper 16 bits: 0x00010000 is 1.0 and
    // 0x00000003 is 0.3, together the 1, 0, 0, 3 of the strings below.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000U);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000003U);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000U);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000003U);

    const auto value = [&](const wchar_t* name) {
        wchar_t* text = nullptr;
        UINT chars = 0;
        // Strings are filed under a language and code page in hex; one filed under another pair
        // reads as "(missing)".
        const std::wstring path = std::wstring(L"\\StringFileInfo\\041104b0\\") + name;
        if (!::VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &chars))
            return std::wstring(L"(missing)");
        return std::wstring(text);
    };
    EXPECT_EQ(value(L"ProductName"), wide(text::kMainCaption));
    EXPECT_EQ(value(L"FileDescription"), wide(text::kMainCaption));
    EXPECT_EQ(value(L"FileVersion"), L"1, 0, 0, 3");
    EXPECT_EQ(value(L"ProductVersion"), L"1, 0, 0, 3");
    EXPECT_EQ(value(L"InternalName"), L"Tovan");
}

}  // namespace
}  // namespace tovan
