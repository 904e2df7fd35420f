// The port listing and the selectors over it, against a fake sysfs, /dev and /proc tree.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/ports_command.h"
#include "platform/port_listing.h"
#include "station/port_selector.h"
#include "tests/support/control_bytes.h"
#include "tests/support/fake_ports.h"
#include "tests/support/file_bytes.h"

namespace tovan::cli {

using namespace station;
namespace {

// Two identical FTDI adapters, an Arduino, a built-in UART, an 8250
// placeholder and a virtual terminal; the second FTDI is held by minicom.
class PortDiscoveryTest : public ::testing::Test {
protected:
    // The ports are added out of order, ttyUSB10 first, so the order the tests expect has to come
    // from the listing itself.
    void SetUp() override
    {
        ports.add_usb("ttyUSB10", "0403", "6001", "A3", "ftdi_sio", "1-3");
        ports.add_usb("ttyUSB2", "0403", "6001", "A2", "ftdi_sio", "1-2");
        ports.add_usb("ttyACM0", "2341", "0043", "X9", "cdc_acm", "1-4");
        ports.add_plain("ttyS4", "serial");
        // This port and tty1 below must stay out of every listing: six devices are added here and
        // four are expected back.
        ports.add_plain("ttyS0", "serial8250");
        ports.add_virtual("tty1");
        // The fake /proc shows process 4242 with ttyUSB2 open. The other ports start with no
        // holder.
        ports.hold(4242, "minicom", "ttyUSB2");
    }

    // GoogleTest builds a new fixture object for each test, so ports and holders added by one test
    // are not seen by the next.
    test::FakePorts ports;
};

TEST_F(PortDiscoveryTest, ListsHardwarePortsWithTheirIdentityAndHolders)
{
    const auto found = discover_ports(ports.roots());
    std::vector<std::string> names;
    for (const auto& p : found)
        names.push_back(p.name);
    // Numbers within names sort by value: ttyUSB2 comes before ttyUSB10, where a plain string
    // comparison would put ttyUSB10 first. The indexes into found below rest on this order.
    EXPECT_EQ(names, (std::vector<std::string>{"ttyACM0", "ttyS4", "ttyUSB2", "ttyUSB10"}));

    const PortInfo& acm = found[0];
    EXPECT_EQ(acm.driver, "cdc_acm");
    EXPECT_EQ(acm.vendor_id, "2341");
    EXPECT_EQ(acm.product_id, "0043");
    EXPECT_EQ(acm.serial, "X9");
    EXPECT_EQ(acm.device_path, ports.dev("ttyACM0"));
    ASSERT_EQ(acm.by_id.size(), 1U);
    // The fake tree gives each USB adapter an FTDI link name, this Arduino's included. Only the
    // serial number in the link tells the adapters apart.
    EXPECT_NE(acm.by_id[0].find("usb-FTDI-X9-if00-port0"), std::string::npos);
    EXPECT_TRUE(acm.holders.empty());

    // A port that is not on USB has a driver but no USB ids and no by-id link. These come back
    // empty and are no reason to leave the port out.
    const PortInfo& uart = found[1];
    EXPECT_EQ(uart.driver, "serial");
    EXPECT_TRUE(uart.vendor_id.empty());
    EXPECT_TRUE(uart.by_id.empty());

    const PortInfo& held = found[2];
    ASSERT_EQ(held.holders.size(), 1U);
    EXPECT_EQ(held.holders[0].pid, 4242);
    EXPECT_EQ(held.holders[0].command, "minicom");
}

TEST_F(PortDiscoveryTest, ProcFoldersThatNameNoPidAreNoHolders)
{
    // Each holds ttyUSB2 as a process would; none is a pid the system can have.
    for (const char* name : {"99999999999", "2147483648", "-1", "12x"}) {
        const auto fd = std::filesystem::path(ports.roots().proc) / name / "fd";
        std::filesystem::create_directories(fd);
        // As in a real /proc, an open file is a link named by its descriptor number in the
        // process's fd folder, pointing at the device.
        std::filesystem::create_symlink(ports.dev("ttyUSB2"), fd / "3");
    }
    // Only the holder from SetUp is left, so the four folders are passed over without hiding the
    // real process.
    const auto holders = find_holders(ports.roots(), ports.dev("ttyUSB2"));
    ASSERT_EQ(holders.size(), 1U);
    EXPECT_EQ(holders[0].pid, 4242);
}

TEST_F(PortDiscoveryTest, PortsJsonIsOneObjectAPortWithItsLinksAndHolders)
{
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(run_ports(ports.roots(), true, out, stderr), 0);
    const std::string text = test::take_text(out);
    // Builds the exact line expected for one USB adapter. holders is ready-made JSON text, and
    // held follows from it: "[]" gives false, anything else true.
    const auto usb = [&](const std::string& name, const std::string& vid, const std::string& pid,
                         const std::string& serial, const std::string& driver, const std::string& holders) {
        return "{\"port\":\"" + ports.dev(name) + "\",\"driver\":\"" + driver + "\",\"vid\":\"" + vid +
               "\",\"pid\":\"" + pid + "\",\"manufacturer\":\"FTDI\",\"product\":\"FT232R USB UART\",\"serial\":\"" +
               serial + "\",\"by_id\":[\"" + ports.dev("serial/by-id/usb-FTDI-" + serial + "-if00-port0") +
               "\"],\"held\":" + (holders == "[]" ? "false" : "true") + ",\"holders\":" + holders + "}\n";
    };
    // The whole text is compared, so the order of keys, the order of ports and the newline after
    // each object are all fixed. The built-in UART keeps every key, with empty strings and an
    // empty by_id list.
    EXPECT_EQ(text, usb("ttyACM0", "2341", "0043", "X9", "cdc_acm", "[]") +
                        "{\"port\":\"" + ports.dev("ttyS4") +
                        "\",\"driver\":\"serial\",\"vid\":\"\",\"pid\":\"\",\"manufacturer\":\"\",\"product\":\"\","
                        "\"serial\":\"\",\"by_id\":[],\"held\":false,\"holders\":[]}\n" +
                        usb("ttyUSB2", "0403", "6001", "A2", "ftdi_sio", "[{\"pid\":4242,\"command\":\"minicom\"}]") +
                        usb("ttyUSB10", "0403", "6001", "A3", "ftdi_sio", "[]"));
}

// A serial number and a holder's command line from outside the program are
// listed with their control characters and invalid bytes escaped.
TEST_F(PortDiscoveryTest, PortsListingShowsOutsideTextEscaped)
{
    // The serial number carries an escape sequence that clears a terminal's screen, a bell, and
    // 0xfe, a byte that occurs in no valid UTF-8.
    ports.add_usb("ttyUSB7", "0403", "6001", "Z\x1b[2J\x07\xfe", "ftdi_sio", "1-7");
    ports.hold(4343, "evil\x1b]0;x\x07", "ttyUSB7");
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(run_ports(ports.roots(), false, out, stderr), 0);
    const std::string text = test::take_text(out);
    EXPECT_EQ(test::control_bytes(text), "") << text;
    // The bytes are shown as \x escapes and not dropped, and the printable characters between them
    // stay as they are. The serial number is checked again below in the by-id link, which contains
    // it.
    EXPECT_NE(text.find("serial Z\\x1b[2J\\x07\\xfe\n"), std::string::npos) << text;
    EXPECT_NE(text.find("held by pid 4343 (evil\\x1b]0;x\\x07)"), std::string::npos) << text;
    EXPECT_NE(text.find("usb-FTDI-Z\\x1b[2J\\x07\\xfe-if00-port0"), std::string::npos) << text;
}

// A selector that matches several devices is an error unless its request carries true, which takes
// them all. Results follow the order of the requests, then the listing's order within one request.
// A device reached by two requests fails the call and is not merged: serial:A2 and the group
// usb:0403:6001 both give ttyUSB2.
TEST_F(PortDiscoveryTest, SelectorsResolveToExactlyOneDeviceOrSayWhichMatch)
{
    const struct {
        std::vector<PortRequest> requests;
        int status;
        std::vector<std::string> ports;  // device names under the fake /dev
        std::vector<std::string> error_has;
    } cases[] = {
        {{{"usb:2341:0043"}}, 0, {"ttyACM0"}, {}},
        {{{"usb:0403:6001:A3"}}, 0, {"ttyUSB10"}, {}},
        {{{"serial:A2"}}, 0, {"ttyUSB2"}, {}},
        {{{"usb:0403:6001", true}}, 0, {"ttyUSB2", "ttyUSB10"}, {}},
        {{{"serial:X9"}, {"usb:0403:6001", true}}, 0, {"ttyACM0", "ttyUSB2", "ttyUSB10"}, {}},
        // several match: the candidates are listed
        {{{"usb:0403:6001"}}, -1, {}, {"matches 2 devices", "ttyUSB2 usb:0403:6001:A2", "ttyUSB10"}},
        // none match: every device present is listed
        {{{"usb:0403:6015"}}, -1, {}, {"no serial device matches", "ttyACM0", "ttyS4", "ttyUSB10"}},
        {{{"serial:NOPE", true}}, -1, {}, {"no serial device matches 'serial:NOPE'"}},
        // malformed selectors
        {{{"usb:403:6001"}}, -1, {}, {"is not a selector"}},
        {{{"usb:0403"}}, -1, {}, {"is not a selector"}},
        {{{"usb:0403:6001:"}}, -1, {}, {"is not a selector"}},
        {{{"serial:"}}, -1, {}, {"is not a selector"}},
        // one device named twice
        {{{"serial:A2"}, {"usb:0403:6001", true}}, -1, {}, {"is named more than once"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requests[0].text);
        std::vector<std::string> resolved;
        Failure failure;
        // The status is asserted first, with the failure's message printed, since the resolved
        // ports mean something only when it is 0.
        ASSERT_EQ(resolve_ports(c.requests, ports.roots(), resolved, failure), c.status) << failure.message;
        if (c.status == 0) {
            std::vector<std::string> want;
            for (const auto& name : c.ports)
                want.push_back(name.find(':') == std::string::npos ? ports.dev(name) : name);
            EXPECT_EQ(resolved, want);
        }
        // Successful cases list no error text, so this loop does nothing for them.
        for (const auto& part : c.error_has)
            EXPECT_NE(failure.message.find(part), std::string::npos) << failure.message;
    }
}

// Missing folders give an empty listing and not an error of their own. A selector then fails with
// a message saying that no devices are present, not with the list of candidates it would otherwise
// show.
TEST(PortDiscovery, NoSysfsMeansNoPorts)
{
    DiscoveryRoots roots{"/nonexistent/sys", "/nonexistent/dev", "/nonexistent/proc"};
    EXPECT_TRUE(discover_ports(roots).empty());
    std::vector<std::string> resolved;
    Failure failure;
    EXPECT_EQ(resolve_ports({{"serial:A1"}}, roots, resolved, failure), -1);
    EXPECT_NE(failure.message.find("no serial devices present"), std::string::npos);
}

}  // namespace
}  // namespace tovan::cli
