/*
 * Carries the station's text fields from the settings file and the command line to a
 * StationConfig. The fields stay text as typed through load_setup(), apply_command_line() and
 * save_setup(); config_from() is where they are parsed and where a bad one is refused. The ports
 * field may hold identities in parentheses, so with_port() and config_from() both read it through
 * port_names().
 */
#include "ui/station/station_setup.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "res/station_texts.h"
#include "text/text_fill.h"

namespace tovan::station_ui {

namespace {

constexpr char kSection[] = "TovanStation";
constexpr char kKeyImage[] = "Image";
constexpr char kKeyExpect[] = "ExpectSha256";
constexpr char kKeyPorts[] = "Ports";
constexpr char kKeyMatch[] = "Match";
constexpr char kKeyLog[] = "Log";

std::vector<std::string> words_of(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The names in the ports field, without the identities the list adds.
std::vector<std::string> port_names(const std::string& field)
{
    std::string names;
    int depth = 0;
    // Text in parentheses is dropped and a comma outside them parts two names: "COM3 (Serial,
    // A1),COM4" gives COM3 and COM4. The depth count lets parentheses nest; a ")" that closes
    // nothing stays in the name.
    for (const char c : field) {
        if (c == '(')
            ++depth;
        else if (c == ')' && depth > 0)
            --depth;
        else if (depth == 0)
            names += c == ',' ? ' ' : c;
    }
    return words_of(names);
}

void append_word(std::string& field, const std::string& word)
{
    field += (field.empty() ? "" : " ") + word;
}

}  // namespace

StationSetup load_setup(const SettingsFile& settings)
{
    StationSetup setup;
    setup.image = settings.get_string(kSection, kKeyImage);
    setup.expect = settings.get_string(kSection, kKeyExpect);
    setup.ports = settings.get_string(kSection, kKeyPorts);
    setup.match = settings.get_string(kSection, kKeyMatch);
    setup.log = settings.get_string(kSection, kKeyLog);
    return setup;
}

int save_setup(SettingsFile& settings, const StationSetup& setup)
{
    // The start flag and the discovery roots are not in this list, so they hold for one run only.
    const std::pair<const char*, const std::string*> fields[] = {
        {kKeyImage, &setup.image}, {kKeyExpect, &setup.expect}, {kKeyPorts, &setup.ports},
        {kKeyMatch, &setup.match}, {kKeyLog, &setup.log},
    };
    // A failed write with last_error() at 0 is passed over and the next field is tried; one with
    // an error code ends the loop.
    for (const auto& [key, value] : fields)
        if (settings.write_string(kSection, key, *value) != 0 && settings.last_error() != 0)
            return -1;
    return 0;
}

int apply_command_line(const std::vector<std::string>& args, StationSetup& setup, std::string& fault)
{
    // Ports and patterns given replace the ones kept, all of them.
    std::string ports, match;
    bool ports_given = false, match_given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--start") {
            setup.start = true;
            continue;
        }
        std::string* value = nullptr;
        if (arg == "--image")
            value = &setup.image;
        else if (arg == "--expect-sha256")
            value = &setup.expect;
        else if (arg == "--log")
            value = &setup.log;
        else if (arg == "--sysfs-root")
            value = &setup.roots.sysfs;
        else if (arg == "--dev-root")
            value = &setup.roots.dev;
        else if (arg == "--proc-root")
            value = &setup.roots.proc;
        // A null value also stands for --port and --match, which collect words instead of setting
        // a field.
        if (!value && arg != "--port" && arg != "--match") {
            fault = arg;
            return -1;
        }
        if (i + 1 >= args.size()) {
            fault = arg;
            return -1;
        }
        // The word after an option is its value whatever it looks like, even if it begins with
        // "--".
        const std::string& given = args[++i];
        if (arg == "--port") {
            append_word(ports, given);
            ports_given = true;
        } else if (arg == "--match") {
            append_word(match, given);
            match_given = true;
        } else {
            *value = given;
        }
    }
    // Either option replaces both fields: "--port COM5 --port COM6" sets ports to "COM5 COM6" and
    // empties the patterns kept. After a fault neither is touched, though single-value options
    // already read stay set.
    if (ports_given || match_given) {
        setup.ports = ports;
        setup.match = match;
    }
    return 0;
}

std::string with_port(const std::string& field, const std::string& entry)
{
    const std::vector<std::string> chosen = port_names(entry);
    const std::vector<std::string> held = port_names(field);
    // Names are compared without identities, so "COM3 (A1)" is not added to a field holding
    // "COM3".
    if (chosen.empty() || std::find(held.begin(), held.end(), chosen.front()) != held.end())
        return field;
    // Trailing blanks go first. For a field of blanks only, find_last_not_of() gives npos, and
    // npos + 1 wraps to 0, which leaves an empty string.
    std::string combined = field.substr(0, field.find_last_not_of(" \t") + 1);
    append_word(combined, chosen.front());
    return combined;
}

int config_from(const StationSetup& setup, station::StationConfig& config, Failure& problem)
{
    // The whole config is reset, so a caller sets its own members, such as max_slots, after this
    // call.
    config = {};
    config.image = setup.image;
    config.log = setup.log;
    config.roots = setup.roots;
    if (config.image.empty()) {
        problem = failure_of(0, text::kStationNoImage);
        return -1;
    }
    // A blank field leaves config.expected unset. A second word is refused even where the first
    // one parses.
    const std::vector<std::string> expect = words_of(setup.expect);
    if (!expect.empty()) {
        config.expected = parse_sha256(expect.front());
        if (!config.expected || expect.size() > 1) {
            problem = failure_of(0, text::kStationBadSha);
            return -1;
        }
    }
    config.ports = port_names(setup.ports);
    for (const std::string& word : words_of(setup.match)) {
        station::DeviceMatch match;
        if (station::parse_match(word, match) != 0) {
            problem = failure_of(0, fill_text(text::kStationBadMatch, {word}));
            return -1;
        }
        config.matches.push_back(match);
    }
    // Ports or patterns alone are enough; with neither there would be no slot to watch.
    if (config.ports.empty() && config.matches.empty()) {
        problem = failure_of(0, text::kStationNoSlots);
        return -1;
    }
    return 0;
}

}  // namespace tovan::station_ui
