/*
 * Fills the port list in two passes, fixed names first and discovered ports behind them, and
 * exchanges the chosen text with port_name_.
 */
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
    // Then the ports present that are not among those.
    for (const PortInfo& port : discover_ports(DiscoveryRoots{})) {
        bool listed = false;
        // Comparing only the first kComPorts entries is enough to spot a fixed name, since
        // discovered ports are added behind them.
        for (int i = 0; i < kComPorts && !listed; ++i)
            listed = ListEntry(res::kIdPortList, i) == port.device_path;
        if (!listed)
            AddListEntry(res::kIdPortList, port.device_path);
    }
    return kit::Dialog::OnInitDialog();
}

void CPortDlg::DoDataExchange(kit::DataExchange& dx)
{
    kit::DDX_CBString(dx, res::kIdPortList, port_name_);
}

}  // namespace tovan::ui
