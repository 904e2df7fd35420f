#include "platform/windows_text.h"

#include <climits>
#include <windows.h>

namespace tovan {
namespace {

// The Windows conversion calls count in int: longer texts are refused.
bool fits(std::size_t size)
{
    return size <= static_cast<std::size_t>(INT_MAX);
}

int wide_from(unsigned code_page, DWORD flags, const std::string& text, std::wstring& out)
{
    out.clear();
    if (text.empty())
        return 0;
    if (!fits(text.size()))
        return -1;
    const int size = static_cast<int>(text.size());
    const int n = ::MultiByteToWideChar(code_page, flags, text.data(), size, nullptr, 0);
    if (n <= 0)
        return -1;
    out.resize(static_cast<std::size_t>(n));
    if (::MultiByteToWideChar(code_page, flags, text.data(), size, out.data(), n) != n) {
        out.clear();
        return -1;
    }
    return 0;
}

// Wide text into `code_page`; with `exact`, a character the code page lacks
// fails instead of being replaced by a look-alike or the default character.
int narrow_from(unsigned code_page, bool exact, const std::wstring& wide, std::string& out)
{
    out.clear();
    if (wide.empty())
        return 0;
    if (!fits(wide.size()))
        return -1;
    // UTF-8 reports unpaired surrogates through a flag; the other code pages
    // report missing characters through the used-default answer.
    const bool utf8 = code_page == CP_UTF8;
    const DWORD flags = !exact ? 0 : utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL used_default = FALSE;
    BOOL* report = exact && !utf8 ? &used_default : nullptr;
    const int size = static_cast<int>(wide.size());
    const int n = ::WideCharToMultiByte(code_page, flags, wide.data(), size, nullptr, 0, nullptr,
                                        report);
    if (n <= 0 || used_default)
        return -1;
    out.resize(static_cast<std::size_t>(n));
    if (::WideCharToMultiByte(code_page, flags, wide.data(), size, out.data(), n, nullptr,
                              report) != n ||
        used_default) {
        out.clear();
        return -1;
    }
    return 0;
}

// CP_ACP named as the code page it stands for, so that a system running on
// UTF-8 takes the UTF-8 path above.
unsigned resolved(unsigned code_page)
{
    return code_page == CP_ACP ? ::GetACP() : code_page;
}

}  // namespace

int wide_from_utf8(const std::string& utf8, std::wstring& out)
{
    return wide_from(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, out);
}

int utf8_from_wide(const std::wstring& wide, std::string& out)
{
    return narrow_from(CP_UTF8, true, wide, out);
}

std::wstring wide_from_utf8(const std::string& utf8)
{
    std::wstring out;
    // A failed conversion leaves `out` empty, which is this form's answer.
    static_cast<void>(wide_from_utf8(utf8, out));
    return out;
}

std::string utf8_from_wide(const std::wstring& wide)
{
    std::string out;
    // A failed conversion leaves `out` empty, which is this form's answer.
    static_cast<void>(utf8_from_wide(wide, out));
    return out;
}

int code_page_from_utf8(unsigned code_page, const std::string& utf8, std::string& out)
{
    std::wstring wide;
    if (wide_from_utf8(utf8, wide) != 0) {
        out.clear();
        return -1;
    }
    return narrow_from(resolved(code_page), true, wide, out);
}

std::string utf8_from_code_page(unsigned code_page, const std::string& text)
{
    std::wstring wide;
    std::string out;
    if (wide_from(resolved(code_page), 0, text, wide) == 0)
        narrow_from(CP_UTF8, false, wide, out);
    return out;
}

}  // namespace tovan
