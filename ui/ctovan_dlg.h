// The main dialog (template 102): owner of the port, the texts of the file box
// and the port box, and the flags that decide when Start may be used. Every
// user action is one of its handlers.
#pragma once
#include <memory>
#include <string>

#include "settings/settings_file.h"
#include "platform/serial_line.h"
#include "transfer/download.h"
#include "ui/kit/background_task.h"
#include "ui/kit/dialog.h"
#include "ui/dialog_download_observer.h"

namespace tovan::ui {

class CTovanDlg : public kit::Dialog {
public:
    explicit CTovanDlg(SettingsFile& settings, kit::Dialog* owner = nullptr);
    // A running transfer ends first, its calls still served.
    ~CTovanDlg() override;

    // Opens and configures the port; shows every failure itself. 0 or -1.
    [[nodiscard]] int OpenPort(const std::string& port_name);
    // Closes the port when one is open.
    void ClosePort();
    // Reads the device's reply; on anything but an accept the user is told
    // why, and a failed read closes the port. 0 or -1.
    [[nodiscard]] int CheckReply();

    // Starts the download beside the window and returns at once.
    void OnBnClickedStart();
    void OnBnClickedPort();
    void OnBnClickedFile();
    void OnBnClickedVersion();
    void OnSysCommand(unsigned command, long param) override;
    // The close path: Esc, the Exit button, the close box, and Enter too.
    void OnCancel() override;
    // A signal or the session's end asking the program to end: the close
    // path, or, while the dialog initialises or a transfer runs, the close
    // path at their end.
    void OnCloseSignal() override;
    void OnOK() override;

    bool port_open() const { return line_.is_open(); }
    bool file_chosen() const { return file_chosen_ != 0; }
    bool transfer_running() const { return transfer_.running(); }
    // The download's settling waits, on the transfer's worker: they sleep
    // unless replaced.
    void set_settle_wait(SettleWait wait) { settle_wait_ = std::move(wait); }
    // The worker the download runs on.
    kit::BackgroundTask& transfer_task() { return transfer_; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(kit::DataExchange& dx) override;
    void OnCommand(int id) override;
    // A minimized window shows its icon centred.
    void OnPaint(kit::PaintContext& dc) override;

private:
    // Keeps a value for the next start; see ctovan_dlg.cpp.
    void Remember(const char* key, const std::string& value);

    SettingsFile& settings_;
    bool settings_failure_told_ = false;
    std::string file_text_;
    std::string port_text_;
    SerialLine line_;
    int file_chosen_ = 0;
    bool initialising_ = false;
    bool close_requested_ = false;  // by a signal, while the close path had to wait
    SettleWait settle_wait_;
    std::unique_ptr<DialogDownloadObserver> download_observer_;  // what the running download shows
    // While it runs, the close path and the port button wait for its end.
    kit::BackgroundTask transfer_;
};

}  // namespace tovan::ui
