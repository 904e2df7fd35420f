#include "ui/cprogress_ctrl_dlg.h"

#include "res/dialog_templates.h"
#include "ui/kit/modal.h"

namespace tovan::ui {

CProgressCtrlDlg::CProgressCtrlDlg(QWidget* owner) : kit::Dialog(res::kProgressDialog, owner)
{
    Create();
    if (QWidget* over = parentWidget())
        move(over->mapToGlobal(QPoint(0, 0)));
}

void CProgressCtrlDlg::InitProgress(std::uint16_t upper)
{
    if (!m_progress)
        return;
    m_progress->set_step(1);
    m_progress->setRange(0, upper);
}

void CProgressCtrlDlg::StepProgress()
{
    if (m_progress)
        m_progress->step_it();
    kit::drain_events();
}

void CProgressCtrlDlg::DoDataExchange(kit::DataExchange& dx)
{
    kit::DDX_Control(dx, res::kIdProgressBar, m_progress);
}

}  // namespace tovan::ui
