// The port dialog (template 131): the port list "COM1" to "COM20", then the
// serial devices present on this machine; any text can be typed.
#pragma once
#include <string>

#include "ui/kit/dialog.h"

namespace tovan::ui {

class CPortDlg : public kit::Dialog {
public:
    explicit CPortDlg(kit::Dialog* owner = nullptr);

    // "COM1" from construction; after OK, the list's text.
    const std::string& port_name() const { return port_name_; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(kit::DataExchange& dx) override;

private:
    std::string port_name_ = "COM1";
};

}  // namespace tovan::ui
