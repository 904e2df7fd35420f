#include "ui/kit/file_open_dialog.h"

#include <string>

// Before <windows.h>, whose IDOK and IDCANCEL macros would take the names of
// the kit's constants.
#include "ui/kit/dialog.h"

#include <windows.h>
#include <commdlg.h>

#include "platform/windows_text.h"
#include "ui/kit/modal.h"
#include "ui/kit/win32/modal_win32.h"

namespace tovan::kit {

namespace {

// Room for any path the file dialog gives.
constexpr size_t kPathChars = 32768;

// The dialog's filter list: the description, its pattern (taken from the
// parentheses of the description, else from the suffix), and the end.
std::wstring filter_list(const std::string& description, const std::string& suffix)
{
    const auto open = description.rfind('(');
    const auto close = description.rfind(')');
    const std::string pattern = open != std::string::npos && close != std::string::npos && open < close
                                    ? description.substr(open + 1, close - open - 1)
                                    : "*." + suffix;
    std::wstring list = wide_from_utf8(description);
    list.push_back(L'\0');
    list += wide_from_utf8(pattern);
    list.push_back(L'\0');
    return list;  // c_str() adds the final terminator
}

}  // namespace

bool choose_file_to_open(const std::string& remembered_file, const char* filter,
                         const char* default_suffix, FileChoice& choice)
{
    const std::wstring filters = filter_list(filter, default_suffix);
    const std::wstring suffix = wide_from_utf8(default_suffix);
    const std::wstring remembered = wide_from_utf8(remembered_file);
    const auto slash = remembered.find_last_of(L"\\/");
    const std::wstring start_folder = slash == std::wstring::npos ? std::wstring() : remembered.substr(0, slash);
    std::wstring file(kPathChars, L'\0');

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    const Dialog* owner = main_window();
    dialog.hwndOwner = owner ? owner->GetSafeHwnd() : nullptr;
    dialog.lpstrFilter = filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = start_folder.empty() ? nullptr : start_folder.c_str();
    dialog.lpstrDefExt = suffix.c_str();
    // No "file must exist": a typed name of a file not there yet is taken.
    dialog.Flags = OFN_HIDEREADONLY | OFN_EXPLORER;
    {
        SystemBoxWatch watch(owner);
        if (!::GetOpenFileNameW(&dialog))
            return false;
    }
    file.resize(file.find(L'\0'));
    if (dialog.nFileOffset == 0 || dialog.nFileOffset > file.size())
        return false;
    // A typed name without an extension gets the default one, as with the Qt
    // backend: Wine's dialog hands back the name of a file not there yet as typed.
    if (!suffix.empty() && file.find(L'.', dialog.nFileOffset) == std::wstring::npos)
        file += L"." + suffix;
    choice.path = utf8_from_wide(file);
    choice.name = utf8_from_wide(file.substr(dialog.nFileOffset));
    ::SetCurrentDirectoryW(file.substr(0, dialog.nFileOffset).c_str());
    return true;
}

}  // namespace tovan::kit
