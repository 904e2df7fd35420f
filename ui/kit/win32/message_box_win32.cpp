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

void message_box(const std::string& text)
{
    const std::wstring wide_text = wide_from_utf8(text);
    const std::wstring caption = wide_from_utf8(g_application_name);
    const Dialog* owner = main_window();
    SystemBoxWatch watch(owner);
    ::MessageBoxW(owner ? owner->GetSafeHwnd() : nullptr, wide_text.c_str(), caption.c_str(),
                  MB_OK | MB_ICONWARNING);
}

}  // namespace tovan::kit
