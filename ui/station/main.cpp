// tovan-station (TovanStation.exe on Windows): the station window. The
// command line fills in the fields over what TovanStation.ini keeps.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/program_path.h"
#include "platform/standard_streams.h"
#include "res/station_texts.h"
#include "settings/settings_path.h"
#include "text/text_fill.h"
#include "ui/kit/close_signals.h"
#include "ui/kit/message_box.h"
#include "ui/kit/modal.h"
#include "ui/kit/toolkit.h"
#include "ui/station/station_window.h"

int main(int argc, char** argv)
{
    using namespace tovan;
    fill_closed_standard_streams();
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Asked from a shell or a script: no window is needed to answer.
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        // Comes before the other arguments are checked, so --help wins even beside a bad one.
        write_text(stdout, std::string(text::kStationUsage) + "\n");
        return 0;
    }
    kit::Toolkit toolkit(argc, argv);
    const std::string program = program_path();
    kit::set_application_name(program_name(program));

    SettingsFile settings(settings_path_beside(program, station_ui::kStationSettingsFile));
    station_ui::StationSetup setup = station_ui::load_setup(settings);
    std::string fault;
    // The fields kept in the settings are loaded first, so that arguments replace them. A refused
    // argument is named in a message box, and the program ends with 2 before the station window is
    // made.
    if (station_ui::apply_command_line(args, setup, fault) != 0) {
        kit::message_box(fill_text(text::kStationBadArgument, {fault, text::kStationUsage}));
        return 2;
    }

    // Declared before the window and so destroyed after it: the dialog template points into
    // controls that the layout owns.
    const station_ui::StationLayout layout;
    station_ui::StationWindow window(layout, settings, std::move(setup));
    kit::set_main_window(&window);
    // The handler holds the window by reference. Declared after the window, it is destroyed first.
    kit::CloseSignals close_signals([&window] { window.OnCloseSignal(); });
    window.DoModal();
    // Cleared while the window still exists, so the kit is not left with a pointer to a destroyed
    // one.
    kit::set_main_window(nullptr);
    return 0;
}
