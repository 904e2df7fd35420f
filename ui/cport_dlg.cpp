#include "ui/cport_dlg.h"

#include <QComboBox>

#include "res/dialog_templates.h"
#include "ui/serial_devices.h"

namespace tovan::ui {

namespace {
constexpr int kComPorts = 20;
}

CPortDlg::CPortDlg(QWidget* parent) : kit::Dialog(res::kPortDialog, parent) {}

bool CPortDlg::OnInitDialog()
{
    auto* list = static_cast<QComboBox*>(GetDlgItem(res::kIdPortList));
    for (int n = 1; n <= kComPorts; ++n)
        list->addItem(QStringLiteral("COM%1").arg(n));
    for (const auto& device : present_serial_devices())
        list->addItem(QString::fromStdString(device));
    return kit::Dialog::OnInitDialog();
}

void CPortDlg::DoDataExchange(kit::DataExchange& dx)
{
    kit::DDX_CBString(dx, res::kIdPortList, port_name_);
}

}  // namespace tovan::ui
