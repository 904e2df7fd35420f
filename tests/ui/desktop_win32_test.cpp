// The desktop program's Windows-only pieces: items of the real system menu,
// and the version block and icon read back from this executable, which
// carries the same resources.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "platform/system_menu_win32.h"
#include "res/texts.h"
#include "res/tovan_icon.xpm"
#include "platform/windows_text.h"
#include "tests/support/test_env.h"

namespace tovan {
namespace {

// Both menu entries are added through the program's own function, then read back with the Win32
// menu calls, so the check does not depend on that function's account of what it did.
TEST(SystemMenuWin32, AboutItemEndsTheRealSystemMenu)
{
    // Windows uses the low four bits of a system command itself, and its own commands start at
    // 0xF000, so an added id has to be below that with those bits zero.
    constexpr UINT kAbout = 0x0010;
    // STATIC is a class Windows predefines, so none has to be registered. WS_SYSMENU needs
    // WS_CAPTION beside it, and without WS_VISIBLE the window stays hidden.
    const HWND window = ::CreateWindowExW(0, L"STATIC", L"Tovan", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                          0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // FALSE gets the window's own copy of the menu, which can be changed; TRUE would reset it to
    // the default.
    const HMENU menu = ::GetSystemMenu(window, FALSE);
    ASSERT_NE(menu, nullptr);
    // Positions count from 0: with 7 items before, the separator lands at 7 and the About item at
    // 8.
    const int before = ::GetMenuItemCount(menu);

    ASSERT_EQ(append_system_menu_item(window, 0, nullptr), 0);
    ASSERT_EQ(append_system_menu_item(window, kAbout, text::kSysMenuAbout), 0);
    ASSERT_EQ(::GetMenuItemCount(menu), before + 2);
    // GetMenuState returns all bits set for an absent item, which would pass this mask too; the
    // count asserted above rules that out.
    EXPECT_EQ(::GetMenuState(menu, before, MF_BYPOSITION) & MF_SEPARATOR, UINT{MF_SEPARATOR});
    EXPECT_EQ(::GetMenuItemID(menu, before + 1), kAbout);
    wchar_t text[64] = {};
    ::GetMenuStringW(menu, kAbout, text, 64, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(text), wide_from_utf8(text::kSysMenuAbout));
    ::DestroyWindow(window);

    EXPECT_EQ(append_system_menu_item(nullptr, kAbout, text::kSysMenuAbout), -1);
}

TEST(SystemMenuWin32, AppendedCommandsAreToldFromThePlatformsOwn)
{
    struct Case { UINT message; WPARAM wparam; UINT command; };
    // 0x001F carries system bits in its low four and must come back as 0x0010. SC_CLOSE and
    // SC_KEYMENU lie above 0xF000 and give 0, as does the same id under a message other than
    // WM_SYSCOMMAND.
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
    // VerQueryValueW hands out pointers into this buffer, so it must outlive fixed and each text
    // looked up below.
    std::vector<char> block(size);
    ASSERT_TRUE(::GetFileVersionInfoW(self, 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each DWORD packs two 16-bit parts: 0x00010000 is 1 and 0, 0x00000003 is 0 and 3, together
    // the 1, 0, 0, 3 of the strings below.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000U);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000003U);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000U);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000003U);

    const auto value = [&](const wchar_t* name) {
        wchar_t* text = nullptr;
        UINT chars = 0;
        // The key is the language, 0x0411 for Japanese, followed by the code page, 0x04B0 for
        // Unicode; strings filed under another pair are not found.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\041104b0\\") + name;
        if (!::VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &chars))
            return std::wstring(L"(missing)");
        return std::wstring(text);
    };
    EXPECT_EQ(value(L"ProductName"), wide_from_utf8(text::kMainCaption));
    EXPECT_EQ(value(L"FileDescription"), wide_from_utf8(text::kMainCaption));
    EXPECT_EQ(value(L"FileVersion"), L"1, 0, 0, 3");
    EXPECT_EQ(value(L"ProductVersion"), L"1, 0, 0, 3");
    EXPECT_EQ(value(L"InternalName"), L"Tovan");
}

// A module's manifest (RT_MANIFEST 1) as its resources hold it; empty when
// it has none.
std::string manifest_of(HMODULE module)
{
    const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    const HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    // The resource has no promised terminator, so its size sets the length. The copy also lets the
    // caller free the module afterwards.
    return data ? std::string(static_cast<const char*>(data), ::SizeofResource(module, found)) : std::string();
}

// tovan-cli.exe carries the windowed programs' manifest, read from the file
// as data: common controls 6 and paths past 260 characters, and no switch of
// the code page, which the settings file keeps as the system's.
TEST(ResourcesWin32, CommandLineCarriesTheManifestWithLongPaths)
{
    const std::string cli = test::env("TOVAN_TEST_CLI");
    ASSERT_FALSE(cli.empty()) << "TOVAN_TEST_CLI is not set";
    // Loaded as data, the program's code is not run, yet its resources can still be looked up.
    const HMODULE module = ::LoadLibraryExW(wide_from_utf8(cli).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << ::GetLastError();
    const std::string of_cli = manifest_of(module);
    ::FreeLibrary(module);
    const std::string own = manifest_of(::GetModuleHandleW(nullptr));
    // With the two equal, the checks on this program's manifest below hold for the command line's
    // as well.
    EXPECT_EQ(of_cli, own);
    EXPECT_NE(own.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
                       "</longPathAware>"),
              std::string::npos);
    EXPECT_NE(own.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    EXPECT_EQ(own.find("activeCodePage"), std::string::npos);
}

// Icon 128 in the resources is the XPM image: every opaque pixel's colour,
// and the transparent ones masked out.
TEST(ResourcesWin32, IconIsTheXpmImage)
{
    int width = 0, height = 0, colours = 0, chars = 0;
    ASSERT_EQ(std::sscanf(tovan_icon_xpm[0], "%d %d %d %d", &width, &height, &colours, &chars), 4);
    // With one character per pixel, entry[0] is a whole palette key and column x of a row is pixel
    // x.
    ASSERT_EQ(chars, 1);
    std::map<char, std::optional<COLORREF>> palette;
    for (int i = 1; i <= colours; ++i) {
        const std::string entry = tovan_icon_xpm[i];
        unsigned rgb = 0;
        if (entry.ends_with("None"))
            palette[entry[0]] = std::nullopt;
        else if (std::sscanf(entry.c_str() + entry.find('#'), "#%6x", &rgb) == 1)
            palette[entry[0]] = rgb;  // 0xRRGGBB, as a 32-bit DIB holds a pixel
    }
    // An entry that could not be parsed, or a repeated key, leaves the map short and stops the
    // test here.
    ASSERT_EQ(palette.size(), static_cast<size_t>(colours));

    // Asking for the XPM's own size avoids scaling, which would blend pixels.
    const auto icon = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128),
                                                      IMAGE_ICON, width, height, 0));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    // GetIconInfo creates both bitmaps for the caller, who must delete them apart from the icon.
    ASSERT_TRUE(::GetIconInfo(icon, &info));
    BITMAPINFO format{};
    // The negative height puts the top row first, matching the XPM's order, and 32-bit pixels need
    // no row padding, so y * width + x finds a pixel.
    format.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<DWORD> colour(static_cast<size_t>(width * height));
    std::vector<DWORD> mask(colour.size());
    const HDC screen = ::GetDC(nullptr);
    EXPECT_EQ(::GetDIBits(screen, info.hbmColor, 0, height, colour.data(), &format, DIB_RGB_COLORS), height);
    // Read as 32-bit pixels, the one-bit mask becomes white where the icon is transparent and
    // black where it is opaque.
    EXPECT_EQ(::GetDIBits(screen, info.hbmMask, 0, height, mask.data(), &format, DIB_RGB_COLORS), height);
    ::ReleaseDC(nullptr, screen);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixel rows follow the header and the palette: with 5 colours, row 0 is string 6.
            const auto& want = palette[tovan_icon_xpm[1 + colours + y][x]];
            const DWORD got = colour[static_cast<size_t>(y * width + x)] & 0xFFFFFF;
            const bool masked = (mask[static_cast<size_t>(y * width + x)] & 0xFFFFFF) != 0;
            // An opaque pixel must be unmasked and match exactly; a transparent one need only be
            // masked, whatever colour lies beneath.
            if (want ? (masked || got != *want) : !masked)
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    ::DestroyIcon(icon);
}

}  // namespace
}  // namespace tovan
