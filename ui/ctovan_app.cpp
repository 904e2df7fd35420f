/*
 * Runs the program's one main dialog between loading the settings and releasing them.
 */
#include "ui/ctovan_app.h"

#include "settings/settings_path.h"
#include "ui/ctovan_dlg.h"
#include "ui/kit/close_signals.h"
#include "ui/kit/message_box.h"
#include "ui/kit/modal.h"

namespace tovan {

CTovanApp::CTovanApp(std::string program) : program_(std::move(program)) {}

bool CTovanApp::InitInstance()
{
    // Message boxes carry the program file's name without its extension.
    kit::set_application_name(program_name(program_));

    settings_path_ = settings_path_for(program_);
    settings_ = std::make_unique<SettingsFile>(settings_path_);

    // The dialog keeps a reference to the settings, so they are released only in ExitInstance.
    // close_signals is declared after the dialog and so destroyed before it, which keeps its
    // callback from outliving the dialog.
    ui::CTovanDlg dialog(*settings_);
    kit::set_main_window(&dialog);
    kit::CloseSignals close_signals([&dialog] { dialog.OnCloseSignal(); });
    dialog.DoModal();
    kit::set_main_window(nullptr);
    return false;
}

int CTovanApp::ExitInstance()
{
    settings_.reset();
    settings_path_.clear();
    return 0;
}

}  // namespace tovan
