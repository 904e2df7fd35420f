#include "ui/ctovan_dlg.h"

#include <chrono>
#include <thread>

#include "platform/resolved_port.h"
#include "res/dialog_templates.h"
#include "settings/settings_path.h"
#include "transfer/download.h"
#include "transfer/error_text.h"
#include "transfer/port_setup.h"
#include "ui/cport_dlg.h"
#include "ui/info_boxes.h"
#include "ui/kit/file_open_dialog.h"
#include "ui/kit/message_box.h"
#include "ui/kit/screens.h"
#include "ui/worker_download_observer.h"

namespace tovan::ui {

namespace {

constexpr unsigned kAboutCommand = 0x0010;
constexpr int kDefaultPosition = 10;
constexpr char kKeyPort[] = "COM";
constexpr char kKeyFile[] = "FileName";
constexpr char kKeyX[] = "X";
constexpr char kKeyY[] = "Y";

void sleep_out(const event::Settle& settle)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(settle.ms));
}

}  // namespace

CTovanDlg::CTovanDlg(SettingsFile& settings, kit::Dialog* owner)
    : kit::Dialog(res::kMainDialog, owner),
      settings_(settings),
      file_text_(text::kFilePrompt),
      port_text_(text::kPortPrompt),
      settle_wait_(sleep_out)
{
}

CTovanDlg::~CTovanDlg() { transfer_.wait(); }

// What the dialog remembers for its next start: the port, the file, its
// position. A settings file that cannot be written loses only that memory:
// the choice made now stands, and the user is told once, with the folder, so
// that the settings are not forgotten unnoticed at every start.
void CTovanDlg::Remember(const char* key, const std::string& value)
{
    if (settings_.write_string(kSettingsSection, key, value) == 0 || settings_.last_error() == 0 ||
        settings_failure_told_)
        return;
    settings_failure_told_ = true;
    kit::message_box(format_error(text::kSettingsNotSaved, settings_.last_error()) +
                     settings_folder(settings_.path()));
}

bool CTovanDlg::OnInitDialog()
{
    initialising_ = true;
    kit::Dialog::OnInitDialog();

    AppendMenu(0, nullptr);
    AppendMenu(kAboutCommand, text::kSysMenuAbout);
    SetIcon(res::kAppIcon);
    EnableItem(res::kIdStartButton, false);

    const std::string port = settings_.get_string(kSettingsSection, kKeyPort, "");
    if (port.empty() || OpenPort(port) == -1) {
        kit::message_box(text::kChoosePort);
        EnableItem(res::kIdPortButton, true);
    }

    // A remembered position where the window could not be seen (a screen
    // gone since, or a stray value) gives way to the primary screen.
    int x = settings_.get_int(kSettingsSection, kKeyX, kDefaultPosition);
    int y = settings_.get_int(kSettingsSection, kKeyY, kDefaultPosition);
    const kit::Size size = GetWindowSize();
    if (!kit::visible_on_a_screen(x, y, size.cx, size.cy)) {
        kit::primary_screen_origin(x, y);
        x += kDefaultPosition;
        y += kDefaultPosition;
    }
    MoveWindow({x, y});
    ShowWindow();
    BringWindowToTop();
    initialising_ = false;
    if (close_requested_)
        OnCancel();
    return true;
}

void CTovanDlg::DoDataExchange(kit::DataExchange& dx)
{
    kit::DDX_Text(dx, res::kIdFileBox, file_text_);
    kit::DDX_Text(dx, res::kIdPortBox, port_text_);
}

void CTovanDlg::OnCommand(int id)
{
    switch (id) {
    case res::kIdStartButton: OnBnClickedStart(); break;
    case res::kIdFileButton: OnBnClickedFile(); break;
    case res::kIdVersionButton: OnBnClickedVersion(); break;
    case res::kIdPortButton: OnBnClickedPort(); break;
    default: break;
    }
}

void CTovanDlg::OnPaint(kit::PaintContext& dc)
{
    // The dialog's own background and controls are painted by the toolkit.
    if (!IsIconic())
        return;
    const kit::Size size = GetWindowSize();
    dc.DrawIcon((size.cx - kit::kIconPixels + 1) / 2, (size.cy - kit::kIconPixels + 1) / 2, res::kAppIcon);
}

int CTovanDlg::OpenPort(const std::string& port_name)
{
    Failure failure;
    if (open_port(line_, resolve_port(port_name).path, failure) != 0) {
        kit::message_box(failure.message);
        EnableItem(res::kIdStartButton, false);
        port_text_ = text::kPortPrompt;
        UpdateData(false);
        return -1;
    }
    port_text_ = port_name;
    UpdateData(false);
    if (configure_port(line_, failure) != 0) {
        kit::message_box(failure.message);
        EnableItem(res::kIdFileButton, true);
        return -1;
    }
    return 0;
}

void CTovanDlg::ClosePort() { line_.close(); }

int CTovanDlg::CheckReply()
{
    DialogDownloadObserver observer(*this);
    ReplyResult reply;
    return check_reply(line_, observer, reply);
}

void CTovanDlg::OnBnClickedStart()
{
    if (transfer_.running())
        return;
    // The worker writes, reads and sleeps; each thing to show is handled here
    // before it goes on. The image's name is taken now, as the press saw it;
    // its digest as the download starts, and a file changed under the
    // download never completes on a device.
    download_observer_ = std::make_unique<DialogDownloadObserver>(*this);
    BlockSessionEnd(text::kTransferHoldsSession);
    // Starts: the press returned above while a transfer ran.
    (void)transfer_.start(
        [this, image = file_text_] {
            WorkerDownloadObserver worker_observer(transfer_, *download_observer_);
            // The outcome reaches the window as the Finished event.
            (void)run_download(line_, image,
                               {.observer = worker_observer,
                                .settle = settle_wait_,
                                .image = {.source = ImageCheck::TakenAtStart}});
        },
        [this] {
            download_observer_.reset();
            AllowSessionEnd();
            if (close_requested_)
                OnCancel();
        });
}

void CTovanDlg::OnBnClickedPort()
{
    // Closing the port under a running transfer would cut the device off
    // mid-write.
    if (transfer_.running())
        return;
    CPortDlg dialog;
    if (port_open())
        ClosePort();
    if (dialog.DoModal() != kit::IDOK) {
        kit::message_box(text::kCancelledByUser);
        port_text_ = text::kPortPrompt;
        EnableItem(res::kIdStartButton, false);
        UpdateData(false);
        return;
    }
    EnableItem(res::kIdFileButton, true);
    if (OpenPort(dialog.port_name()) != -1) {
        Remember(kKeyPort, port_text_);
        if (file_chosen_ == 1)
            EnableItem(res::kIdStartButton, true);
    }
}

void CTovanDlg::OnBnClickedFile()
{
    const std::string remembered = settings_.get_string(kSettingsSection, kKeyFile);
    kit::FileChoice choice;
    if (kit::choose_file_to_open(remembered, text::kImageFilter, "bin", choice)) {
        file_chosen_ = 1;
        Remember(kKeyFile, choice.path);
        file_text_ = choice.name;
        UpdateData(false);
        if (port_open())
            EnableItem(res::kIdStartButton, true);
        return;
    }
    kit::message_box(text::kCancelledByUser);
    file_text_ = text::kFilePrompt;
    file_chosen_ = 0;
    UpdateData(false);
    EnableItem(res::kIdStartButton, false);
}

void CTovanDlg::OnBnClickedVersion()
{
    CVersionDlg box;
    box.DoModal();
}

void CTovanDlg::OnSysCommand(unsigned command, long param)
{
    if ((command & 0xFFF0) == kAboutCommand) {
        CAboutDlg box;
        box.DoModal();
        return;
    }
    kit::Dialog::OnSysCommand(command, param);
}

void CTovanDlg::OnCancel()
{
    if (transfer_.running())
        return;
    const kit::Point corner = GetWindowOrigin();
    Remember(kKeyX, std::to_string(corner.x));
    Remember(kKeyY, std::to_string(corner.y));
    ClosePort();
    kit::Dialog::OnCancel();
}

void CTovanDlg::OnOK() { OnCancel(); }

void CTovanDlg::OnCloseSignal()
{
    if (initialising_ || transfer_.running()) {
        close_requested_ = true;
        return;
    }
    OnCancel();
}

}  // namespace tovan::ui
