/*
 * Shows progress in a window that exists from construction, so the caller sets the range once and
 * then steps while its own work goes on.
 */
#include "ui/cprogress_ctrl_dlg.h"

#include "res/dialog_templates.h"
#include "ui/kit/modal.h"

namespace tovan::ui {

CProgressCtrlDlg::CProgressCtrlDlg(kit::Dialog* owner) : kit::Dialog(res::kProgressDialog, owner)
{
    Create();
    // Without an owner the window is not moved.
    if (kit::Dialog* over = GetOwner())
        MoveWindow(over->ClientToScreen({0, 0}));
}

void CProgressCtrlDlg::InitProgress(std::uint16_t upper)
{
    m_progress.SetStep(1);
    m_progress.SetRange(0, upper);
}

void CProgressCtrlDlg::StepProgress()
{
    m_progress.StepIt();
    kit::drain_events();
}

void CProgressCtrlDlg::DoDataExchange(kit::DataExchange& dx)
{
    kit::DDX_Control(dx, res::kIdProgressBar, m_progress);
}

}  // namespace tovan::ui
