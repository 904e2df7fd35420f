// The station window: one window for the operator. The station engine runs
// on a worker beside it; its events are posted to the window's thread and
// shown there, so the window never waits for the engine nor the engine for
// the window. While it runs, no single key stops it: the focus rests on no
// button, and stopping or closing asks first, No being the default. A stop
// lets the units on the wire finish and their records be written; a close
// then closes the window.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/awake_hold.h"
#include "settings/settings_file.h"
#include "station/station.h"
#include "station/stop_request.h"
#include "ui/kit/background_task.h"
#include "ui/kit/dialog.h"
#include "ui/kit/window_post.h"
#include "ui/station/station_layout.h"
#include "ui/station/station_setup.h"
#include "ui/station/station_view.h"

namespace tovan::station_ui {

class StationWindow : public kit::Dialog {
public:
    StationWindow(const StationLayout& layout, SettingsFile& settings, StationSetup setup);
    // A running station is stopped and waited for, its calls still served.
    ~StationWindow() override;

    void OnStart();
    // The Stop button: asks first while devices are on the wire.
    void OnStop();
    // The close path (Esc, the close box): at once when nothing runs, else
    // once asked and the station has ended.
    void OnCancel() override;
    // A request from the system (a signal, the session's end): stops and
    // closes without asking.
    void OnCloseSignal() override;
    // Enter in a field does not close the window.
    void OnOK() override {}

    bool running() const { return engine_.running(); }
    // The station's waits and clock; tests replace them before OnStart.
    station::StationIo& io() { return io_; }
    // The last run's exit status (as tovan-cli station's).
    int exit_status() const { return exit_status_; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(kit::DataExchange& dx) override;
    void OnCommand(int id) override;
    void OnSize(kit::Size client) override;
    // The port list shows the ports present as it opens; an entry chosen
    // adds its port to the ports typed.
    void OnListOpening(int id) override;
    void OnListChosen(int id, const std::string& before) override;

private:
    // Carries each event to the window's thread as a copy of its own. Called
    // on the engine's threads, and on the window's for Stopping (under the
    // stop's telling lock); it only posts, so it never blocks the engine.
    class Poster : public station::StationObserver {
    public:
        Poster(kit::WindowPost& post, StationView& view) : post_(post), view_(view) {}
        void notify(const station::StationEvent& event) override;

    private:
        kit::WindowPost& post_;
        StationView& view_;
    };

    void fill_port_list();
    void show_running(bool running);
    // Asks the station to stop; its units on the wire finish first.
    void stop();
    void close_when_stopped();
    void ended();
    // Keeps the fields; the first time the file cannot take them, says so.
    void save();

    SettingsFile& settings_;
    bool settings_failure_told_ = false;
    StationSetup setup_;
    station::StationIo io_;
    StationView view_;
    std::unique_ptr<station::StopRequest> stop_;
    int exit_status_ = 0;
    bool closing_ = false;
    // Ports whose device the last run left in the fixture: the next run
    // waits for them to be taken out.
    std::vector<std::string> left_in_;
    // While started: the PC and its display stay on for the operator.
    std::optional<AwakeHold> awake_;
    // Declared last: gone first, so nothing posted outlives what it shows.
    kit::WindowPost post_;
    Poster poster_{post_, view_};
    kit::BackgroundTask engine_;
};

}  // namespace tovan::station_ui
