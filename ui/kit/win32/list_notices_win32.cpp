// A list's notices with the Win32 backend. The combo box tells the dialog of
// a choice before it puts the entry in its edit field, so the choice reaches
// the dialog by a message posted to itself, once the field shows the entry.
// Moving through the open drop-down changes the field as it goes: what the
// field held before is read as the drop-down opens.
#include "ui/kit/dialog.h"

#include <windows.h>

#include "ui/kit/win32/window_text_win32.h"

namespace tovan::kit {

namespace {

// Posted to the dialog; wparam: the list's number.
constexpr UINT kListChosen = WM_APP + 10;

bool is_list(HWND control)
{
    wchar_t name[16] = {};
    return control && ::GetClassNameW(control, name, 16) && ::lstrcmpiW(name, L"ComboBox") == 0;
}

}  // namespace

bool DialogWindow::list_message(unsigned message, std::uintptr_t wparam, std::intptr_t lparam)
{
    if (message == kListChosen) {
        const int id = static_cast<int>(wparam);
        ListChoice& choice = choices_[id];
        choice.posted = false;
        window_list_chosen(id, choice.before);
        return true;
    }
    // Other controls' notices share the codes.
    const HWND list = reinterpret_cast<HWND>(lparam);
    if (message != WM_COMMAND || !is_list(list))
        return false;
    const int id = LOWORD(wparam);
    const UINT code = HIWORD(wparam);
    if (code == CBN_DROPDOWN) {
        window_list_opening(id);
        choices_[id].before = window_text(list);
        return true;
    }
    if (code != CBN_SELENDOK && code != CBN_SELCHANGE)
        return false;
    // A choice comes as both notices, in an order of the system's; with the
    // drop-down closed (the arrow keys in the field) the field still holds
    // what it held.
    ListChoice& choice = choices_[id];
    const bool dropped = ::SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
    if (choice.posted || (code == CBN_SELCHANGE && dropped))
        return true;
    if (!dropped)
        choice.before = window_text(list);
    choice.posted = ::PostMessageW(hwnd_, kListChosen, static_cast<WPARAM>(id), 0) != FALSE;
    return true;
}

}  // namespace tovan::kit
