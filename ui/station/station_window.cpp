#include "ui/station/station_window.h"

#include "res/dialog_templates.h"
#include "res/station_texts.h"
#include "station/exit_codes.h"
#include "ui/kit/message_box.h"
#include "ui/kit/screens.h"

namespace tovan::station_ui {

namespace {

// Fields the operator fills in, usable while no station runs.
constexpr int kFields[] = {kIdImage, kIdExpect, kIdLog, kIdPorts, kIdMatch};

// Only what the window shows travels: the bytes a unit or a reply points to
// hold only while the engine's call lasts.
bool shown(const station::StationEvent& event)
{
    const auto* progress = std::get_if<station::event::Progress>(&event);
    return !progress || std::holds_alternative<event::Started>(progress->event) ||
           std::holds_alternative<event::Step>(progress->event);
}

}  // namespace

void StationWindow::Poster::notify(const station::StationEvent& event)
{
    if (shown(event))
        post_.post([this, copy = event] { view_.show(copy); });
}

StationWindow::StationWindow(const StationLayout& layout, SettingsFile& settings, StationSetup setup)
    : kit::Dialog(layout.dialog(), nullptr), settings_(settings), setup_(std::move(setup)), view_(*this)
{
}

StationWindow::~StationWindow()
{
    if (stop_)
        stop_->request(station::kExitInterrupted);
    engine_.wait();
}

bool StationWindow::OnInitDialog()
{
    fill_port_list();
    kit::Dialog::OnInitDialog();
    SetIcon(res::kAppIcon);
    view_.reset();
    int x = 0, y = 0;
    kit::primary_screen_origin(x, y);
    MoveWindow({x, y});
    ShowWindow();
    BringWindowToTop();
    if (setup_.start)
        OnStart();
    return true;
}

void StationWindow::DoDataExchange(kit::DataExchange& dx)
{
    kit::DDX_Text(dx, kIdImage, setup_.image);
    kit::DDX_Text(dx, kIdExpect, setup_.expect);
    kit::DDX_Text(dx, kIdLog, setup_.log);
    kit::DDX_Text(dx, kIdPorts, setup_.ports);
    kit::DDX_Text(dx, kIdMatch, setup_.match);
}

void StationWindow::OnCommand(int id)
{
    if (id == kIdStart)
        OnStart();
    else if (id == kIdStop)
        OnStop();
}

void StationWindow::fill_port_list()
{
    const std::string typed = GetItemText(kIdPorts);
    for (const PortInfo& port : list_ports(setup_.roots))
        AddListEntry(kIdPorts, port_entry(port));
    SetItemText(kIdPorts, typed);
}

void StationWindow::show_running(bool running)
{
    for (const int id : kFields)
        EnableItem(id, !running);
    EnableItem(kIdStart, !running);
    EnableItem(kIdStop, running);
}

void StationWindow::OnStart()
{
    if (engine_.running())
        return;
    UpdateData(true);
    save_setup(settings_, setup_);
    station::StationConfig config;
    std::string problem;
    if (config_from(setup_, config, problem) != 0) {
        kit::message_box(problem);
        return;
    }
    config.version = TOVAN_VERSION;
    view_.reset();
    SetItemText(kIdNotice, text::kStationRunning);
    show_running(true);
    stop_ = std::make_unique<station::StopRequest>();
    exit_status_ = 0;
    engine_.start(
        // The status is read on the window's thread once the worker is joined.
        [this, config = std::move(config), io = io_, stop = stop_.get()] {
            exit_status_ = station::run_station(config, io, *stop, poster_);
        },
        [this] { ended(); });
}

void StationWindow::OnStop()
{
    if (stop_ && engine_.running()) {
        SetItemText(kIdNotice, text::kStationFinishing);
        stop_->request(station::kExitInterrupted);
    }
}

void StationWindow::ended()
{
    // What the engine posted before it returned is shown first.
    post_.run_waiting();
    show_running(false);
    if (exit_status_ == station::kExitInterrupted)
        SetItemText(kIdNotice, text::kStationEnded);
    if (closing_)
        kit::Dialog::OnCancel();
}

void StationWindow::OnCancel()
{
    if (engine_.running()) {
        closing_ = true;
        OnStop();
        return;
    }
    UpdateData(true);
    save_setup(settings_, setup_);
    kit::Dialog::OnCancel();
}

}  // namespace tovan::station_ui
