#include "ui/cport_dlg.h"

#include "platform/port_listing.h"
#include "res/dialog_templates.h"

namespace tovan::ui {

namespace {
constexpr int kComPorts = 20;
}

CPortDlg::CPortDlg(kit::Dialog* owner) : kit::Dialog(res::kPortDialog, owner) {}

bool CPortDlg::OnInitDialog()
{
    for (int n = 1; n <= kComPorts; ++n)
        AddListEntry(res::kIdPortList, "COM" + std::to_string(n));
    for (const PortInfo& port : discover_ports(DiscoveryRoots{}))
        AddListEntry(res::kIdPortList, port.device_path);
    return kit::Dialog::OnInitDialog();
}

void CPortDlg::DoDataExchange(kit::DataExchange& dx)
{
    kit::DDX_CBString(dx, res::kIdPortList, port_name_);
}

}  // namespace tovan::ui
