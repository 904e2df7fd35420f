// What the station window starts with: the image, the SHA-256 expected, the
// slots (ports by name and patterns) and the log, as the fields show them.
// Kept in TovanStation.ini beside the program; the command line fills them
// in over what is kept, and --start begins at once.
#pragma once
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/port_listing.h"
#include "settings/settings_file.h"
#include "station/station_config.h"

namespace tovan::station_ui {

struct StationSetup {
    std::string image;
    std::string expect;  // as typed: 64 hex digits, or empty
    std::string ports;   // names separated by blanks; "(...)" after a name is its identity
    std::string match;   // patterns and selectors separated by blanks
    std::string log;
    bool start = false;
    DiscoveryRoots roots;
};

inline constexpr char kStationSettingsFile[] = "TovanStation.ini";

StationSetup load_setup(const SettingsFile& settings);
// Keeps the fields for the next start. 0, or -1 at the first field the file
// could not take (settings.last_error() tells why); a value the file refuses
// alone is left out. The station works all the same.
[[nodiscard]] int save_setup(SettingsFile& settings, const StationSetup& setup);

// Fills `setup` from the arguments after the program's name: --image,
// --expect-sha256, --port and --match (repeatable), --log, --start, and where
// port discovery looks (--sysfs-root, --dev-root, --proc-root). 0, or -1 with
// the argument at fault in `fault`.
[[nodiscard]] int apply_command_line(const std::vector<std::string>& args, StationSetup& setup, std::string& fault);

// The ports field with the port of a list entry added after what it holds,
// blank-separated: the entry's name without its identity, once.
std::string with_port(const std::string& field, const std::string& entry);

// The station's configuration from the fields. 0, or -1 with `problem`
// saying what to fix.
[[nodiscard]] int config_from(const StationSetup& setup, station::StationConfig& config, Failure& problem);

}  // namespace tovan::station_ui
