// The main dialog (template 102): owner of the port, the texts of the file box
// and the port box, and the flags that decide when Start may be used. Every
// user action is one of its handlers.
#pragma once
#include <QIcon>
#include <functional>
#include <string>

#include "app/settings_file.h"
#include "transfer/serial_line.h"
#include "ui/kit/dialog.h"

namespace tovan::ui {

class CTovanDlg : public kit::Dialog {
public:
    // Waits out one settling wait of `ms` milliseconds.
    using SettleWait = std::function<void(unsigned ms)>;

    explicit CTovanDlg(SettingsFile& settings, QWidget* parent = nullptr);

    // Opens and configures the port; shows every failure itself. 0 or -1.
    int OpenPort(const std::string& port_name);
    // Closes the port when one is open.
    void ClosePort();
    // Reads the device's reply; on anything but an accept the user is told
    // why, and a failed read closes the port. 0 or -1.
    int CheckReply();

    void OnBnClickedStart();
    void OnBnClickedPort();
    void OnBnClickedFile();
    void OnBnClickedVersion();
    void OnSysCommand(unsigned command, long param) override;
    // The close path: Esc, the Exit button, the close box, and Enter too.
    void OnCancel() override;
    void OnOK() override;

    bool port_open() const { return line_.is_open(); }
    bool file_chosen() const { return file_chosen_ != 0; }
    bool transfer_running() const { return transfer_running_; }
    const std::string& file_text() const { return file_text_; }
    const std::string& port_text() const { return port_text_; }
    const SettleWait& settle_wait() const { return settle_wait_; }
    // The settling waits sleep on this thread unless replaced.
    void set_settle_wait(SettleWait wait) { settle_wait_ = std::move(wait); }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(kit::DataExchange& dx) override;
    void OnCommand(int id) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnPaint();

    SettingsFile& settings_;
    std::string file_text_;
    std::string port_text_;
    SerialLine line_;
    int file_chosen_ = 0;
    bool transfer_running_ = false;  // the close path and the port button wait for its end
    QIcon icon_;
    SettleWait settle_wait_;
};

}  // namespace tovan::ui
