#include "ui/station/station_window.h"

#include "platform/line_stop.h"
#include "res/dialog_templates.h"
#include "res/station_texts.h"
#include "res/texts.h"
#include "settings/settings_path.h"
#include "station/exit_codes.h"
#include "text/text_fill.h"
#include "transfer/error_text.h"
#include "ui/kit/message_box.h"
#include "ui/kit/screens.h"
#include "ui/station/port_words.h"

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
    stop();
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
    // A station started at once has put the focus where it rests while running.
    if (!setup_.start)
        return true;
    OnStart();
    return !engine_.running();
}

void StationWindow::OnSize(kit::Size) { view_.layout(); }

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

void StationWindow::OnListOpening(int id)
{
    if (id != kIdPorts)
        return;
    ClearList(kIdPorts);
    fill_port_list();
}

void StationWindow::OnListChosen(int id, const std::string& before)
{
    if (id == kIdPorts)
        SetItemText(kIdPorts, with_port(before, GetItemText(kIdPorts)));
}

void StationWindow::fill_port_list()
{
    for (const PortInfo& port : list_ports(setup_.roots))
        AddListEntry(kIdPorts, port_entry(port));
}

// The focus moves before the control that has it is disabled: a window left
// with no focus would take no keys on Windows. While running it rests on the
// image's SHA-256, read-only, so that Enter (a barcode scanner sends one after
// every scan) presses no button.
void StationWindow::show_running(bool running)
{
    if (running) {
        EnableItem(kIdStop, true);
        FocusItem(kIdShaFull);
        EnableItem(kIdStart, false);
    } else {
        EnableItem(kIdStart, true);
        FocusItem(kIdStart);
        EnableItem(kIdStop, false);
    }
    for (const int id : kFields)
        EnableItem(id, !running);
}

// Settings that cannot be kept are told once a run, with the folder, rather
// than forgotten unnoticed at every start.
void StationWindow::save()
{
    if (save_setup(settings_, setup_) == 0 || settings_failure_told_)
        return;
    settings_failure_told_ = true;
    kit::message_box(format_error(text::kSettingsNotSaved, settings_.last_error()) +
                     settings_folder(settings_.path()));
}

void StationWindow::OnStart()
{
    if (engine_.running())
        return;
    UpdateData(true);
    save();
    station::StationConfig config;
    Failure problem;
    if (config_from(setup_, config, problem) != 0) {
        kit::message_box(problem.message);
        return;
    }
    config.version = TOVAN_VERSION;
    // A port past the last tile is not watched: no device is flashed unseen.
    config.max_slots = kMaxTiles;
    config.awaiting_removal = left_in_;
    view_.reset();
    SetItemText(kIdNotice, text::kStationRunning);
    show_running(true);
    stop_ = std::make_unique<station::StopRequest>();
    exit_status_ = 0;
    awake_.emplace(AwakeNeed::SystemAndDisplay);
    BlockSessionEnd(text::kStationHoldsSession);
    // Starts: OnStart returned above while the engine ran.
    (void)engine_.start(
        // The status is read on the window's thread once the worker is joined.
        [this, config = std::move(config), io = io_, stop = stop_.get()] {
            exit_status_ = station::run_station(config, io, *stop, poster_);
        },
        [this] { ended(); });
}

void StationWindow::OnStop()
{
    const std::size_t busy = view_.on_the_wire();
    if (busy > 0 && !kit::ask_yes_no(fill_text(text::kStationAskStop, {std::to_string(busy)})))
        return;
    stop();
}

// As Ctrl-C stops tovan-cli station: the stop is taken between units, and on
// Windows a call on a line whose bytes stop moving is cut short.
void StationWindow::stop()
{
    if (stop_ && engine_.running()) {
        SetItemText(kIdNotice, text::kStationFinishing);
        stop_->request(station::kExitInterrupted);
        stop_serial_lines();
    }
}

void StationWindow::ended()
{
    // The stop was this run's; the lines are usable again.
    resume_serial_lines();
    // What the engine posted before it returned is shown first.
    post_.run_waiting();
    show_running(false);
    view_.stopped();
    left_in_ = view_.ports_with_device();
    awake_.reset();
    AllowSessionEnd();
    if (exit_status_ == station::kExitInterrupted)
        SetItemText(kIdNotice, text::kStationEnded);
    if (closing_)
        kit::Dialog::OnCancel();
}

void StationWindow::OnCancel()
{
    if (engine_.running()) {
        const std::size_t busy = view_.on_the_wire();
        const std::string question = busy > 0
                                         ? fill_text(text::kStationAskStop, {std::to_string(busy)})
                                         : std::string(text::kStationAskClose);
        if (!kit::ask_yes_no(question))
            return;
    }
    // The station may have ended while the question was open: then the
    // window closes at once.
    close_when_stopped();
}

void StationWindow::OnCloseSignal() { close_when_stopped(); }

void StationWindow::close_when_stopped()
{
    if (engine_.running()) {
        closing_ = true;
        stop();
        return;
    }
    UpdateData(true);
    save();
    kit::Dialog::OnCancel();
}

}  // namespace tovan::station_ui
