// The console on Windows: arguments come wide from the command line, and the
// console is switched to UTF-8 so that the Japanese texts show as they are.
#include "platform/console.h"

#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include "platform/windows_text.h"

namespace tovan {

void prepare_console()
{
    ::SetConsoleOutputCP(CP_UTF8);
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

bool is_terminal(std::FILE* stream)
{
    return ::_isatty(::_fileno(stream)) != 0;
}

unsigned terminal_columns(std::FILE* stream)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    if (::GetConsoleScreenBufferInfo(handle, &info) && info.srWindow.Right > info.srWindow.Left)
        return static_cast<unsigned>(info.srWindow.Right - info.srWindow.Left + 1);
    return 80;
}

}  // namespace tovan
