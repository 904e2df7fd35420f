// What the station window starts with: the command line over the settings
// kept, and the configuration the fields make.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "res/station_texts.h"
#include "text/text_fill.h"
#include "ui/station/station_setup.h"

namespace tovan::station_ui {
namespace {

// One settings file carries the whole test: a filled setup is saved, loaded into a second object
// and compared, then arguments are applied to that loaded object, so what they leave alone must
// still show the kept values.
TEST(StationSetup, CommandLineFillsInOverWhatIsKept)
{
    // The clock's tick count in the name keeps this run's settings file apart from one an earlier
    // run left behind.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tovan-station-setup-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir);
    SettingsFile settings((dir / "TovanStation.ini").string());
    StationSetup kept;
    kept.image = "C:\\fw\\old.bin";
    kept.ports = "COM3 COM4";
    kept.match = "usb:0403:6001";
    kept.log = "old.csv";
    // 64 characters is the length of a SHA-256 digest in hex.
    kept.expect = std::string(64, 'a');
    ASSERT_EQ(save_setup(settings, kept), 0);

    StationSetup setup = load_setup(settings);
    EXPECT_EQ(setup.image, kept.image);
    EXPECT_EQ(setup.ports, kept.ports);
    EXPECT_EQ(setup.match, kept.match);
    EXPECT_EQ(setup.log, kept.log);
    EXPECT_EQ(setup.expect, kept.expect);
    EXPECT_FALSE(setup.start);

    // Ports or patterns given replace both kept lists; the rest stays.
    std::string fault;
    // The two --port values end up in one field joined by a space, and the kept match goes empty
    // although no --match was given. The log, not named here, keeps "old.csv".
    ASSERT_EQ(apply_command_line({"--image", "new.bin", "--port", "COM7", "--port", "COM8", "--start"}, setup, fault), 0);
    EXPECT_EQ(setup.image, "new.bin");
    EXPECT_EQ(setup.ports, "COM7 COM8");
    EXPECT_EQ(setup.match, "");
    EXPECT_EQ(setup.log, "old.csv");
    EXPECT_TRUE(setup.start);

    // Each list ends in the argument at fault, which is why bad.back() is the expected text. In
    // the last one --match has its value and passes, and --log is refused for lacking one. Only
    // the first list spells out its type, as the element type is deduced from it.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--image"}, {"--verbose"}, {"fw.bin"}, {"--match", "COM*", "--log"}}) {
        StationSetup untouched;
        EXPECT_EQ(apply_command_line(bad, untouched, fault), -1);
        EXPECT_EQ(fault, bad.back());
    }
    std::filesystem::remove_all(dir);
}

// The arguments run image, expect, ports, match, all strings, so a swapped pair would still
// compile. The log and start keep their defaults.
StationSetup fields(std::string image, std::string expect, std::string ports, std::string match)
{
    StationSetup setup;
    setup.image = std::move(image);
    setup.expect = std::move(expect);
    setup.ports = std::move(ports);
    setup.match = std::move(match);
    return setup;
}

TEST(StationSetup, FieldsMakeTheConfigurationOrSayWhatToFix)
{
    const std::string sha(64, 'b');
    struct Case {
        StationSetup setup;
        std::string problem;  // empty: accepted
    };
    // The first two entries are used again by index below, so new cases belong after them. They
    // show that ports alone or patterns alone are enough; the digest cases refuse 63 digits and
    // two digests in one field.
    const Case cases[] = {
        {fields("fw.bin", "", "/dev/ttyUSB0 (usb 0403:6001 SN1), COM3", ""), ""},
        {fields("fw.bin", " " + sha + " ", "", "/dev/ttyUSB* usb:0403:6001"), ""},
        {fields("", "", "COM3", ""), text::kStationNoImage},
        {fields("fw.bin", "", "", ""), text::kStationNoSlots},
        {fields("fw.bin", sha.substr(1), "COM3", ""), text::kStationBadSha},
        {fields("fw.bin", sha + " " + sha, "COM3", ""), text::kStationBadSha},
        {fields("fw.bin", "", "", "usb:xyz"), fill_text(text::kStationBadMatch, {"usb:xyz"})},
    };
    for (const Case& c : cases) {
        // Both are made anew for each case, so an accepted one must leave the message empty and
        // cannot inherit text from the case before.
        station::StationConfig config;
        Failure problem;
        EXPECT_EQ(config_from(c.setup, config, problem), c.problem.empty() ? 0 : -1) << c.setup.image;
        EXPECT_EQ(problem.message, c.problem);
    }

    station::StationConfig config;
    Failure problem;
    ASSERT_EQ(config_from(cases[0].setup, config, problem), 0);
    // The bracketed description contains spaces, yet yields no port names of its own: two names
    // come out, not five.
    EXPECT_EQ(config.ports, (std::vector<std::string>{"/dev/ttyUSB0", "COM3"}));
    ASSERT_EQ(config_from(cases[1].setup, config, problem), 0);
    EXPECT_EQ(config.matches.size(), 2u);
    ASSERT_TRUE(config.expected);
    EXPECT_EQ(sha256_hex(*config.expected), sha);
}

// A port chosen from the list joins what the field holds, by its name only,
// and only once; the field's own text stays as it was.
TEST(StationSetup, AChosenPortJoinsTheFieldOnceByItsName)
{
    const char* const entry = "/dev/ttyUSB1 (usb 0403:6001 SN1)";
    struct Case {
        std::string field;
        std::string combined;
    };
    // Names are compared whole: /dev/ttyUSB10 does not count as /dev/ttyUSB1, so the port is still
    // added. Trailing blanks give way to one space before the new name, and a port already there,
    // even with its description or after a comma, leaves the field unchanged.
    const Case cases[] = {
        {"", "/dev/ttyUSB1"},
        {"   ", "/dev/ttyUSB1"},
        {"COM3", "COM3 /dev/ttyUSB1"},
        {"COM3 \t", "COM3 /dev/ttyUSB1"},
        {"/dev/ttyUSB0 (usb 0403:6001 SN0), COM3", "/dev/ttyUSB0 (usb 0403:6001 SN0), COM3 /dev/ttyUSB1"},
        {"COM3 /dev/ttyUSB1", "COM3 /dev/ttyUSB1"},
        {"/dev/ttyUSB1 (usb 0403:6001 SN1)", "/dev/ttyUSB1 (usb 0403:6001 SN1)"},
        {"COM3,/dev/ttyUSB1", "COM3,/dev/ttyUSB1"},
        {"/dev/ttyUSB10", "/dev/ttyUSB10 /dev/ttyUSB1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(with_port(c.field, entry), c.combined) << c.field;
    EXPECT_EQ(with_port("COM3", "COM7"), "COM3 COM7");
    // A blank choice adds neither a name nor a separator.
    EXPECT_EQ(with_port("COM3", " "), "COM3");

    // What the field then holds is what the station watches.
    station::StationConfig config;
    Failure problem;
    ASSERT_EQ(config_from(fields("fw.bin", "", with_port("COM3 (usb 1a86:7523)", entry), ""), config, problem), 0);
    EXPECT_EQ(config.ports, (std::vector<std::string>{"COM3", "/dev/ttyUSB1"}));
}

}  // namespace
}  // namespace tovan::station_ui
