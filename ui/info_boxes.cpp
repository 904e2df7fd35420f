/*
 * Binds each box to its dialog template; the about box is the one that takes no owner.
 */
#include "ui/info_boxes.h"

#include "res/dialog_templates.h"

namespace tovan::ui {

CSuccessDlg::CSuccessDlg(kit::Dialog* owner) : kit::Dialog(res::kSuccessDialog, owner) {}

CVersionDlg::CVersionDlg(kit::Dialog* owner) : kit::Dialog(res::kVersionDialog, owner) {}

CAboutDlg::CAboutDlg() : kit::Dialog(res::kAboutDialog, nullptr) {}

}  // namespace tovan::ui
