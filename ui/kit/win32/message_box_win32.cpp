/*
 * Shows warnings and yes/no questions in the system's message box, captioned with the stored
 * application name and owned by the main window, if there is one.
 */
#include "ui/kit/message_box.h"

#include "platform/windows_text.h"
#include "ui/kit/dialog.h"
#include "ui/kit/modal.h"
#include "ui/kit/win32/modal_win32.h"

namespace tovan::kit {

namespace {
std::string g_application_name;
}

void set_application_name(const std::string& name) { g_application_name = name; }

namespace {

int run_box(const std::string& text, UINT type)
{
    const std::wstring wide_text = wide_from_utf8(text);
    const std::wstring caption = wide_from_utf8(g_application_name);
    const Dialog* owner = main_window();
    // Must outlive the MessageBoxW call, since its hook catches the box as it activates.
    SystemBoxWatch watch(owner);
    return ::MessageBoxW(owner ? owner->GetSafeHwnd() : nullptr, wide_text.c_str(), caption.c_str(), type);
}

}  // namespace

void message_box(const std::string& text) { run_box(text, MB_OK | MB_ICONWARNING); }

bool ask_yes_no(const std::string& text)
{
    // Enter answers No by default; a box that fails to open returns 0, which also reads as no.
    return run_box(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

}  // namespace tovan::kit
