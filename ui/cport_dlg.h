// The port dialog (template 131): the port list "COM1" to "COM20", then the
// serial ports present on this machine that are not among them, each shown
// with what is known of it; any text can be typed.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/port_listing.h"
#include "ui/kit/dialog.h"

namespace tovan::ui {

class CPortDlg : public kit::Dialog {
public:
    // The present ports come from the listing under `roots`.
    explicit CPortDlg(kit::Dialog* owner = nullptr, DiscoveryRoots roots = {});

    // "COM1" from construction; after OK, the port's name: the list's text,
    // or, for an entry of a present port, that port's name alone.
    const std::string& port_name() const { return port_name_; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(kit::DataExchange& dx) override;

private:
    DiscoveryRoots roots_;
    std::string port_name_ = "COM1";
    // The present ports' entries: what the list shows, and the name it stands for.
    std::vector<std::pair<std::string, std::string>> described_;
};

}  // namespace tovan::ui
