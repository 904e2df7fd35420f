#include "ui/cport_dlg.h"

#include <algorithm>

#include "res/dialog_templates.h"

namespace tovan::ui {

namespace {
constexpr int kComPorts = 20;
}

CPortDlg::CPortDlg(kit::Dialog* owner, DiscoveryRoots roots)
    : kit::Dialog(res::kPortDialog, owner), roots_(std::move(roots))
{
}

bool CPortDlg::OnInitDialog()
{
    std::vector<std::string> listed;
    for (int n = 1; n <= kComPorts; ++n)
        listed.push_back("COM" + std::to_string(n));
    for (const std::string& name : listed)
        AddListEntry(res::kIdPortList, name);
    described_.clear();
    for (const PortInfo& port : discover_ports(roots_)) {
        if (std::find(listed.begin(), listed.end(), port.device_path) != listed.end())
            continue;
        const std::string shown = describe_port(port);
        described_.emplace_back(shown, port.device_path);
        AddListEntry(res::kIdPortList, shown);
    }
    return kit::Dialog::OnInitDialog();
}

void CPortDlg::DoDataExchange(kit::DataExchange& dx)
{
    kit::DDX_CBString(dx, res::kIdPortList, port_name_);
    if (!dx.save)
        return;
    // A present port's entry opens that port: its description is only shown.
    for (const auto& [shown, name] : described_) {
        if (port_name_ == shown) {
            port_name_ = name;
            return;
        }
    }
}

}  // namespace tovan::ui
