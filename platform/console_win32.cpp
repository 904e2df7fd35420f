// The console on Windows: arguments come wide from the command line, and
// text reaches a console as UTF-16 through WriteConsoleW, so the console's
// code page, which belongs to the console and to every program that shares
// it, is never changed. Output to a file or a pipe stays UTF-8 bytes.
#include "platform/console.h"

#include <atomic>
#include <cerrno>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include "platform/windows_text.h"

namespace tovan {
namespace {

// The console output whose mode the session changed, and its mode before.
std::atomic<HANDLE> g_changed_output{nullptr};
std::atomic<DWORD> g_found_mode{0};

HANDLE stream_handle(std::FILE* stream)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
}

// A console, told by its mode: _isatty() is true for NUL and COM ports too.
bool console_mode(HANDLE handle, DWORD& mode)
{
    return handle && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

// Whether the console acts on the sequences its mode says it takes: some
// accept the mode and show the sequences as text. The probe saves and
// restores the cursor, which moves nothing where the sequences are taken;
// where they are shown instead, what they showed is blanked again.
bool takes_sequences(HANDLE out)
{
    CONSOLE_SCREEN_BUFFER_INFO before{}, after{};
    constexpr wchar_t kProbe[] = L"\x1b" L"7\x1b" L"8";
    DWORD written = 0;
    if (!::GetConsoleScreenBufferInfo(out, &before) || !::WriteConsoleW(out, kProbe, 4, &written, nullptr) ||
        !::GetConsoleScreenBufferInfo(out, &after))
        return false;
    const COORD from = before.dwCursorPosition, to = after.dwCursorPosition;
    if (from.X == to.X && from.Y == to.Y)
        return true;
    const long shown = (to.Y - from.Y) * static_cast<long>(before.dwSize.X) + (to.X - from.X);
    DWORD blanked = 0;
    if (shown > 0)
        ::FillConsoleOutputCharacterW(out, L' ', static_cast<DWORD>(shown), from, &blanked);
    ::SetConsoleCursorPosition(out, from);
    return false;
}

}  // namespace

ConsoleSession::ConsoleSession()
{
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (!console_mode(out, mode))
        return;
    const DWORD wanted = mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
    if (wanted == mode)
        return;
    // A console that cannot take the sequences refuses the mode, and the
    // live view falls back to plain lines.
    g_found_mode = mode;
    if (!::SetConsoleMode(out, wanted))
        return;
    if (takes_sequences(out))
        g_changed_output = out;
    else
        ::SetConsoleMode(out, mode);
}

ConsoleSession::~ConsoleSession()
{
    restore_console();
}

void restore_console()
{
    if (const HANDLE out = g_changed_output.exchange(nullptr))
        ::SetConsoleMode(out, g_found_mode);
}

std::vector<std::string> utf8_arguments(int argc, char** argv)
{
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i)
        args.push_back(utf8_from_wide(wide[i]));
    ::LocalFree(wide);
    return args;
}

bool takes_control_sequences(std::FILE* stream)
{
    DWORD mode = 0;
    return console_mode(stream_handle(stream), mode) && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

TerminalSize terminal_size(std::FILE* stream)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const SMALL_RECT& window = info.srWindow;
    if (!::GetConsoleScreenBufferInfo(stream_handle(stream), &info) || window.Right <= window.Left ||
        window.Bottom < window.Top)
        return {};
    return {static_cast<unsigned>(window.Right - window.Left + 1),
            static_cast<unsigned>(window.Bottom - window.Top + 1)};
}

int write_text(std::FILE* stream, std::string_view text)
{
    const HANDLE handle = stream_handle(stream);
    DWORD mode = 0;
    if (!console_mode(handle, mode))
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size() ? 0 : -1;
    // What the stream holds goes first, so the order stays.
    if (std::fflush(stream) != 0)
        return -1;
    if (text.empty())
        return 0;
    // A byte that is no UTF-8 shows as the replacement character.
    const int size = static_cast<int>(text.size());
    std::wstring wide(static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
    const wchar_t* next = wide.data();
    DWORD left = static_cast<DWORD>(wide.size());
    while (left > 0) {
        DWORD written = 0;
        if (!::WriteConsoleW(handle, next, left, &written, nullptr) || written == 0) {
            errno = EIO;
            return -1;
        }
        next += written;
        left -= written;
    }
    return 0;
}

}  // namespace tovan
