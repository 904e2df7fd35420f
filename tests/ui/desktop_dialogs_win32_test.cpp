// The desktop program's boxes on the Win32 backend, what only the real
// windows show: the version box's static texts, the about box's icon, and a
// window's picture file against the screen. The scenarios every backend runs
// are beside it (*_scenarios.cpp).
#include "platform/windows_text.h"
#include "tests/ui/desktop_fixture.h"
#include "ui/kit/win32/window_text_win32.h"

// Last: its IDOK and IDCANCEL macros would take the kit's constants' names.
#include <windows.h>
#include <objidl.h>  // what GDI+ needs that the lean <windows.h> leaves out
#include <gdiplus.h>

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

// The screen's pixels in a rectangle, 0xAARRGGBB with alpha 0xff, top row first.
std::vector<std::uint32_t> screen_pixels(const drive::Rect& area)
{
    const HDC screen = ::GetDC(nullptr);
    const HDC memory = ::CreateCompatibleDC(screen);
    const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, area.width, area.height);
    const HGDIOBJ before = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, area.width, area.height, screen, area.left, area.top, SRCCOPY);
    ::SelectObject(memory, before);
    BITMAPINFO format{};
    format.bmiHeader = {sizeof(BITMAPINFOHEADER), area.width, -area.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(area.width) * area.height);
    ::GetDIBits(memory, bitmap, 0, area.height, pixels.data(), &format, DIB_RGB_COLORS);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    for (auto& pixel : pixels)
        pixel |= 0xff000000;
    return pixels;
}

// A PNG file's pixels as GDI+ decodes them, 0xAARRGGBB, top row first; empty
// when it cannot be read as a picture of this size.
std::vector<std::uint32_t> file_pixels(const std::string& path, int width, int height)
{
    using namespace Gdiplus::DllExports;
    const Gdiplus::GdiplusStartupInput input;
    ULONG_PTR session = 0;
    if (Gdiplus::GdiplusStartup(&session, &input, nullptr) != Gdiplus::Ok)
        return {};
    std::vector<std::uint32_t> pixels;
    Gdiplus::GpBitmap* image = nullptr;
    UINT file_width = 0, file_height = 0;
    if (GdipCreateBitmapFromFile(wide_from_utf8(path).c_str(), &image) == Gdiplus::Ok) {
        GdipGetImageWidth(image, &file_width);
        GdipGetImageHeight(image, &file_height);
        const Gdiplus::GpRect all(0, 0, width, height);
        Gdiplus::BitmapData data{};
        if (file_width == UINT(width) && file_height == UINT(height) &&
            GdipBitmapLockBits(image, &all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
            for (int y = 0; y < height; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(data.Scan0) + y * data.Stride);
                pixels.insert(pixels.end(), row, row + width);
            }
            GdipBitmapUnlockBits(image, &data);
        }
        GdipDisposeImage(image);
    }
    Gdiplus::GdiplusShutdown(session);
    return pixels;
}

// The test driver's picture of a window, read back from its file: what the
// screen shows there, frame included, pixel for pixel.
TEST_F(DesktopTest, PictureFileHoldsTheScreenPixelForPixel)
{
    start_dialog();
    const std::string path = utf8(dir / "main.png");
    ASSERT_EQ(drive::save_picture(main(), path), 0);
    const drive::Rect frame = drive::window_rect(main());
    const std::vector<std::uint32_t> shown = screen_pixels(frame);
    const std::vector<std::uint32_t> read = file_pixels(path, frame.width, frame.height);
    ASSERT_EQ(read.size(), shown.size());
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < shown.size(); ++i)
        wrong += read[i] != shown[i];
    EXPECT_EQ(wrong, 0U);

    EXPECT_EQ(drive::save_picture(main(), utf8(dir / "absent" / "main.png")), -1);
}

}  // namespace
}  // namespace tovan::test
