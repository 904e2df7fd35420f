#include "ui/cport_dlg.h"

#include <QComboBox>

#include "platform/port_listing.h"
#include "res/dialog_templates.h"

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
    for (const PortInfo& port : discover_ports(DiscoveryRoots{}))
        list->addItem(QString::fromStdString(port.device_path));
    return kit::Dialog::OnInitDialog();
}

void CPortDlg::DoDataExchange(kit::DataExchange& dx)
{
    kit::DDX_CBString(dx, res::kIdPortList, port_name_);
}

}  // namespace tovan::ui
