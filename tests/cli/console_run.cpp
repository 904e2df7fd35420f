// console_run CODEPAGE REPORT [--close-after MS] COMMAND...: runs COMMAND in
// a console of its own, as a user runs it in a console window, with the
// console's output code page set to CODEPAGE first. With --close-after, the
// console's close event reaches COMMAND MS milliseconds after its start, as
// the system delivers it when the user closes the window: a thread started
// in the process at the console's control routine. Then writes REPORT
// (UTF-8): the command's exit status, the console's code page and output mode
// before and after the run, the milliseconds from the close event to the
// command's end, and every row of the console's screen buffer.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>
#include <shellapi.h>

#include "platform/windows_text.h"

namespace {

using tovan::utf8_from_wide;

// The rows of the screen buffer, trailing blanks cut.
std::wstring screen_text(HANDLE out)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(out, &info))
        return L"(no screen buffer)\n";
    std::wstring text;
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD read = 0;
        ::ReadConsoleOutputCharacterW(out, row.data(), static_cast<DWORD>(row.size()), {0, y}, &read);
        std::wstring line = row.substr(0, read);
        line.erase(line.find_last_not_of(L' ') + 1);
        text += line + L"\n";
    }
    return text;
}

}  // namespace

int main()
{
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv || argc < 4) {
        std::fputs("usage: console_run CODEPAGE REPORT [--close-after MS] COMMAND...\n", stderr);
        return 2;
    }
    const bool closes = std::wstring(argv[3]) == L"--close-after" && argc > 5;
    const DWORD close_after_ms = closes ? std::wcstoul(argv[4], nullptr, 10) : 0;
    // The command line after this program's own words, as it was written.
    const wchar_t* command = ::GetCommandLineW();
    for (int word = 0; word < (closes ? 5 : 3); ++word) {
        bool quoted = false;
        while (*command == L' ' || *command == L'\t')
            ++command;
        while (*command && (quoted || (*command != L' ' && *command != L'\t')))
            quoted ^= *command++ == L'"';
    }
    while (*command == L' ' || *command == L'\t')
        ++command;

    ::FreeConsole();
    if (!::AllocConsole()) {
        std::fprintf(stderr, "console_run: no console: error %lu\n", ::GetLastError());
        return 2;
    }
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE out = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     &inherit, OPEN_EXISTING, 0, nullptr);
    const HANDLE in = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherit, OPEN_EXISTING, 0, nullptr);
    ::SetConsoleOutputCP(std::wcstoul(argv[1], nullptr, 10));
    const UINT page_before = ::GetConsoleOutputCP();
    DWORD mode_before = 0;
    ::GetConsoleMode(out, &mode_before);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = out;
    PROCESS_INFORMATION process{};
    std::wstring line = command;
    DWORD status = 255;
    ULONGLONG close_to_end_ms = 0;
    if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        if (closes && ::WaitForSingleObject(process.hProcess, close_after_ms) == WAIT_TIMEOUT) {
            const ULONGLONG closed = ::GetTickCount64();
            const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
                reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
            const HANDLE thread = routine ? ::CreateRemoteThread(process.hProcess, nullptr, 0, routine,
                                                                 reinterpret_cast<void*>(CTRL_CLOSE_EVENT), 0,
                                                                 nullptr)
                                          : nullptr;
            if (!thread)
                std::fprintf(stderr, "console_run: no close event: error %lu\n", ::GetLastError());
            ::WaitForSingleObject(process.hProcess, INFINITE);
            close_to_end_ms = ::GetTickCount64() - closed;
            if (thread)
                ::CloseHandle(thread);
        }
        ::WaitForSingleObject(process.hProcess, INFINITE);
        ::GetExitCodeProcess(process.hProcess, &status);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    DWORD mode_after = 0;
    ::GetConsoleMode(out, &mode_after);
    const std::wstring report = L"exit " + std::to_wstring(status) + L"\ncode page " + std::to_wstring(page_before) +
                                L" " + std::to_wstring(::GetConsoleOutputCP()) + L"\nmode " +
                                std::to_wstring(mode_before) + L" " + std::to_wstring(mode_after) + L"\nclose to end ms " +
                                std::to_wstring(close_to_end_ms) + L"\nscreen\n" +
                                screen_text(out);
    FILE* file = ::_wfopen(argv[2], L"wb");
    if (!file)
        return 2;
    const std::string bytes = utf8_from_wide(report);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return 0;
}
