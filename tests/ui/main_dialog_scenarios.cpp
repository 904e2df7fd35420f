// The main dialog on every backend: start-up, the rules that enable its
// buttons, the port and file choices, the close path, and the version and
// about boxes.
#include <algorithm>

#include "platform/resolved_port.h"
#include "transfer/error_text.h"
#include "transfer/port_setup.h"
#include "ui/kit/screen_areas.h"
#include "desktop_fixture.h"
#include "platform_differences.h"

namespace tovan::test {
namespace {

struct Origin {
    int x, y;
    bool operator==(const Origin&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Origin& o) { return out << o.x << "," << o.y; }

Origin origin_of(Window window)
{
    const drive::Rect frame = drive::window_rect(window);
    return {frame.left, frame.top};
}

// The box the program shows when `port` does not open.
std::string open_failure(const std::string& port)
{
    // Makes the failing open itself, along the same resolve_port and open_port path, so the
    // expected text carries what the system reports for this name. A port that did open would
    // leave no failure to compare with, hence the check for -1.
    SerialLine line;
    Failure failure;
    EXPECT_EQ(open_port(line, resolve_port(port).path, failure), -1) << port;
    return failure.message;
}

TEST_F(DesktopTest, StartUpWithoutSettingsAsksForAPort)
{
    modals.on_box = [](Window box) { picture(box, "message-box"); };
    start_dialog();
    EXPECT_EQ(modals.seen, Seen{text::kChoosePort});
    EXPECT_TRUE(drive::visible(main()));
    EXPECT_EQ(drive::caption(main()), text::kMainCaption);
    EXPECT_EQ(origin_of(main()), (Origin{10, 10}));
    EXPECT_EQ(box_text(res::kIdFileBox), text::kFilePrompt);
    EXPECT_EQ(box_text(res::kIdPortBox), text::kPortPrompt);
    EXPECT_EQ(buttons(), (Buttons{true, true, false}));
    // The focus is on the first enabled tab stop.
    EXPECT_TRUE(drive::has_focus(main(), res::kIdFileButton));
    EXPECT_FALSE(dialog->port_open());
}

TEST_F(DesktopTest, StartUpOpensTheRememberedPortOrAsksAfterItsFailure)
{
    start_device();
    const std::string missing = utf8(dir / "no-such-port");
    struct Case {
        std::string port;
        // Boxes in the order they appear. A port that opens shows none; one that does not brings
        // the failure first and then the request to choose a port.
        Seen seen;
        std::string port_box;
        // The last flag is Start. The first goes false when a port from the settings has opened at
        // start-up; in ButtonStatesAgainstEvents a port chosen in the port dialog leaves it true.
        Buttons buttons;
    };
    const Case cases[] = {
        {device.port(), {}, device.port(), {false, true, false}},
        {missing, {open_failure(missing), text::kChoosePort}, text::kPortPrompt, {true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        EXPECT_EQ(settings.write_string(kSettingsSection, "COM", c.port), 0);
        EXPECT_EQ(settings.write_int(kSettingsSection, "X", -40), 0);
        EXPECT_EQ(settings.write_int(kSettingsSection, "Y", 30), 0);
        // Drops the boxes of the round before; otherwise the missing port's list would have to
        // include them.
        modals.seen.clear();
        start_dialog();
        EXPECT_EQ(modals.seen, c.seen);
        EXPECT_EQ(box_text(res::kIdPortBox), c.port_box);
        EXPECT_EQ(buttons(), c.buttons);
        EXPECT_EQ(origin_of(main()), (Origin{-40, 30}));
        dialog.reset();
    }
}

// With a remembered port that opens, the first focus is on the file button
// and Enter presses it (the dialog's default follows the focus): the file
// dialog opens and the program stays up.
TEST_F(DesktopTest, EnterAtStartUpWithARememberedPortOpensTheFileDialog)
{
    start_device();
    EXPECT_EQ(settings.write_string(kSettingsSection, "COM", device.port()), 0);
    start_dialog();
    // Enter acts on whatever has the focus, and from the port box it closes the dialog, so the
    // rest means nothing unless the file button has it.
    ASSERT_TRUE(drive::has_focus(main(), res::kIdFileButton));
    modals.then(cancel_it());
    drive::key(main(), drive::Key::enter);
    // One queued answer covers both boxes: it cancels the file dialog, and the notice that follows
    // takes nothing from the queue.
    EXPECT_EQ(modals.seen, (Seen{kFileDialog, text::kCancelledByUser}));
    EXPECT_TRUE(drive::visible(main()));
    EXPECT_EQ(setting("X"), "<absent>");  // not closed: nothing saved
}

// A remembered position is kept while the window can be seen there; else the
// window goes to the primary screen, and that is what is written back.
TEST_F(DesktopTest, RememberedPositionOffEveryScreenGivesWayToThePrimaryScreen)
{
    const kit::ScreenArea screen = kit::primary_screen_work_area();
    const int left = static_cast<int>(screen.left);
    const int top = static_cast<int>(screen.top);
    // The last column and row inside the work area: left 0 and width 1280 give 1279.
    const int right = static_cast<int>(screen.left + screen.width - 1);
    const int bottom = static_cast<int>(screen.top + screen.height - 1);
    const Origin fallback{left + 10, top + 10};
    const struct {
        // As written to the settings. With right at 1279, right - 100 is 1179 and leaves 101
        // columns in view, which is enough; right - 20 is 1259 and leaves 21, which is not. The
        // rows with the limits of int are there because adding a window size to 2147483647 does
        // not fit in an int.
        int x, y;
        Origin placed;
    } cases[] = {
        {-40, 30, {-40, 30}},  // partly off the edge, still seen
        {right - 100, bottom - 40, {right - 100, bottom - 40}},
        {2147483647, 10, fallback},
        {-2147483647 - 1, -2147483647 - 1, fallback},
        {10, bottom + 1, fallback},  // below the screen
        {right - 20, 10, fallback},  // a sliver too thin to grab
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(settings.write_int(kSettingsSection, "X", c.x), 0);
        EXPECT_EQ(settings.write_int(kSettingsSection, "Y", c.y), 0);
        start_dialog();
        EXPECT_EQ(origin_of(main()), c.placed);
        // Closing is what writes the position; destroying the dialog without it would leave the
        // values set above, and the fallback rows would fail.
        drive::close(main());
        EXPECT_EQ(settings.get_int(kSettingsSection, "X", 0), c.placed.x);
        EXPECT_EQ(settings.get_int(kSettingsSection, "Y", 0), c.placed.y);
        dialog.reset();
    }
}

// The three buttons after each road, every road starting from a dialog with
// no remembered port and a device on the line.
TEST_F(DesktopTest, ButtonStatesAgainstEvents)
{
    const std::string image = write_image("image.bin", random_bytes(100, 1));
    using Step = std::function<void(DesktopTest&)>;
    // The steps take the fixture as a parameter, so one table of them serves every row. Each
    // queues its answer before the press, since the press does not return until the box is done.
    const Step file = [&](DesktopTest& t) {
        t.modals.then(pick_file(image));
        t.press(res::kIdFileButton);
    };
    const Step file_cancelled = [](DesktopTest& t) {
        t.modals.then(cancel_it());
        t.press(res::kIdFileButton);
    };
    const Step port = [](DesktopTest& t) {
        t.modals.then(pick_port(t.device.port()));
        t.press(res::kIdPortButton);
    };
    const Step port_cancelled = [](DesktopTest& t) {
        t.modals.then(cancel_it());
        t.press(res::kIdPortButton);
    };
    // A path in the test's own folder that nothing creates, so the open fails after the name has
    // been accepted.
    const Step port_missing = [](DesktopTest& t) {
        t.modals.then(pick_port(utf8(t.dir / "missing")));
        t.press(res::kIdPortButton);
    };
    struct Row {
        const char* road;
        std::vector<Step> steps;
        // Start needs a chosen file and an open port together, in either order; cancelling or
        // failing one of the two choices takes it away again.
        Buttons after;
        bool port_open;
    };
    const Row rows[] = {
        {"start-up", {}, {true, true, false}, false},
        {"file, then port", {file, port}, {true, true, true}, true},
        {"port, then file", {port, file}, {true, true, true}, true},
        {"port only", {port}, {true, true, false}, true},
        {"file only", {file}, {true, true, false}, false},
        {"file, port, file cancelled", {file, port, file_cancelled}, {true, true, false}, true},
        {"file, port, port cancelled", {file, port, port_cancelled}, {true, true, false}, false},
        {"file, file cancelled, port", {file, file_cancelled, port}, {true, true, false}, true},
        {"file, port that does not open", {file, port_missing}, {true, true, false}, false},
        {"port, port again", {port, port}, {true, true, false}, true},
    };
    start_device();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.road);
        // A road that opens a port stores its name, and the next dialog would then start with that
        // port open and the first button disabled.
        fs::remove(dir / "Tovan.ini");  // no remembered port
        start_dialog();
        for (const auto& step : row.steps)
            step(*this);
        EXPECT_EQ(buttons(), row.after);
        EXPECT_EQ(dialog->port_open(), row.port_open);
        dialog.reset();
    }
}

TEST_F(DesktopTest, PortDialogListsThePortsAndStartsAtCom1)
{
    // A remembered name that does not open, to show that the list still starts at COM1 and not at
    // the stored name.
    EXPECT_EQ(settings.write_string(kSettingsSection, "COM", utf8(dir / "missing")), 0);
    start_dialog();
    std::vector<std::string> entries;
    std::string selected;
    // The list can be read only while the box is up, so the answer copies it out and the checks
    // come after the press.
    modals.then([&](Window d) {
        entries = drive::list_entries(d, res::kIdPortList);
        selected = drive::text(d, res::kIdPortList);
        drive::key(d, drive::Key::escape);
    });
    modals.seen.clear();
    press(res::kIdPortButton);
    EXPECT_EQ(modals.seen, (Seen{text::kPortDialogCaption, text::kCancelledByUser}));
    // Guards the loop below, which indexes the first twenty entries.
    ASSERT_GE(entries.size(), 20U);
    for (int n = 1; n <= 20; ++n)
        EXPECT_EQ(entries[n - 1], "COM" + std::to_string(n));
    // The ports present follow, each once (COM1 to COM20 among them are not
    // listed again).
    for (size_t i = 20; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].rfind(kPresentPortPrefix, 0), 0U) << entries[i];
        // Counts over the whole list, so a present port that repeats one of the first twenty
        // entries fails too.
        EXPECT_EQ(std::count(entries.begin(), entries.end(), entries[i]), 1) << entries[i];
    }
    EXPECT_EQ(selected, "COM1");
}

TEST_F(DesktopTest, PortChoicesOpenStoreOrReportExactlyAsTyped)
{
    start_device();
    start_dialog();
    const std::string typed = device.port();

    // A typed name that opens: shown and stored as typed.
    modals.seen.clear();
    modals.then([&](Window d) {
        drive::type(d, res::kIdPortList, typed);
        picture(d, "port-dialog");
        drive::press(d, kit::IDOK);
    });
    press(res::kIdPortButton);
    EXPECT_EQ(modals.seen, Seen{text::kPortDialogCaption});
    EXPECT_EQ(box_text(res::kIdPortBox), typed);
    EXPECT_EQ(setting("COM"), typed);
    EXPECT_TRUE(dialog->port_open());

    // Cancel: the open port is closed, the prompt is back, nothing is stored.
    modals.seen.clear();
    modals.then(cancel_it());
    press(res::kIdPortButton);
    EXPECT_EQ(modals.seen, (Seen{text::kPortDialogCaption, text::kCancelledByUser}));
    EXPECT_FALSE(dialog->port_open());
    EXPECT_EQ(box_text(res::kIdPortBox), text::kPortPrompt);
    // Closing the port does not forget it: the stored name is still the one the next start-up
    // would try.
    EXPECT_EQ(setting("COM"), typed);

    // An empty name fails at the open; nothing is stored.
    modals.seen.clear();
    modals.then(pick_port(""));
    press(res::kIdPortButton);
    EXPECT_EQ(modals.seen, (Seen{text::kPortDialogCaption, open_failure("")}));
    EXPECT_EQ(box_text(res::kIdPortBox), text::kPortPrompt);
    EXPECT_EQ(setting("COM"), typed);
}

TEST_F(DesktopTest, FileChoiceRemembersThePathShowsTheNameAndStartOpensIt)
{
    // The folder has to exist for the file dialog to open in it. The remembered old.bin is not
    // created, as the dialog takes just its folder from that path.
    const fs::path images = dir / "images";
    fs::create_directories(images);
    EXPECT_EQ(settings.write_string(kSettingsSection, "FileName", utf8(images / "old.bin")), 0);
    start_device();
    // With the port open from start-up, choosing a file is all that Start still waits for.
    EXPECT_EQ(settings.write_string(kSettingsSection, "COM", device.port()), 0);
    start_dialog();

    std::string folder;
    std::vector<std::string> types;
    std::vector<std::string> buttons_shown;
    modals.then([&](Window d) {
        folder = drive::file_dialog_folder(d);
        types = drive::file_dialog_types(d);
        buttons_shown = drive::file_dialog_buttons(d);
        drive::choose_file(d, "fresh");  // typed, without extension, of no existing file
    });
    press(res::kIdFileButton);
    // The text is UTF-8. A path built from a plain std::string would be read in the native code
    // page on Windows, so it goes through u8string; comparing paths and not strings also lets the
    // separators differ.
    EXPECT_EQ(fs::path(std::u8string(folder.begin(), folder.end())), images);
    EXPECT_EQ(types, std::vector<std::string>{"Version Up Files (*.bin)"});
    // The dialog speaks Japanese, as the rest of the program does.
    ASSERT_EQ(buttons_shown.size(), 2u);
    EXPECT_NE(buttons_shown[0].find("開く"), std::string::npos) << buttons_shown[0];
    EXPECT_NE(buttons_shown[1].find("キャンセル"), std::string::npos) << buttons_shown[1];
    EXPECT_EQ(box_text(res::kIdFileBox), "fresh.bin");
    const std::string stored = setting("FileName");
    EXPECT_EQ(fs::path(std::u8string(stored.begin(), stored.end())), images / "fresh.bin");
    // Start is enabled although fresh.bin does not exist yet: the choice is not checked against
    // the disk, and the transfer reports the missing file.
    EXPECT_EQ(buttons(), (Buttons{false, true, true}));

    // The transfer opens the file by the name shown, in the chosen folder.
    modals.seen.clear();
    modals.on_box = [](Window box) { picture(box, "failure"); };
    press_start();
    // Taken off before the next transfer, whose completion box would otherwise be pictured under
    // the name "failure" as well.
    modals.on_box = nullptr;
    EXPECT_EQ(modals.seen, Seen{text::kFileOpenFailed});
    write_image("images/fresh.bin", random_bytes(300, 2));
    modals.seen.clear();
    modals.then(press_ok());
    press_start();
    EXPECT_EQ(modals.seen, Seen{text::kCompletionCaption});

    // Cancelled afterwards: the prompt is back, Start is disabled, the stored
    // path stays and the next dialog starts from it.
    modals.then(cancel_it());
    press(res::kIdFileButton);
    EXPECT_EQ(box_text(res::kIdFileBox), text::kFilePrompt);
    EXPECT_FALSE(dialog->file_chosen());
    EXPECT_EQ(buttons(), (Buttons{false, true, false}));
    EXPECT_EQ(setting("FileName"), stored);
}

TEST_F(DesktopTest, EveryWayOutSavesThePositionAndClosesThePort)
{
    start_device();
    using Close = std::function<void(DesktopTest&)>;
    const std::pair<const char*, Close> ways[] = {
        {"Exit button", [](DesktopTest& t) { t.press(kit::IDCANCEL); }},
        {"Esc", [](DesktopTest& t) { drive::key(t.main(), drive::Key::escape); }},
        {"Enter in the port box",
         [](DesktopTest& t) {
             // The port box is no button, so Enter falls to the dialog's default, which here
             // closes the dialog with IDCANCEL like the Exit button.
             drive::focus(t.main(), res::kIdPortBox);
             drive::key(t.main(), drive::Key::enter);
         }},
        {"close box", [](DesktopTest& t) { drive::close(t.main()); }},
        {"system menu close", [](DesktopTest& t) { t.dialog->OnSysCommand(kit::kScClose, 0); }},
    };
    // Moves on by 100 for each way out (-30, 70, 170, 270, 370), so a position saved by an earlier
    // way cannot pass for this one's.
    int x = -30;
    for (const auto& [way, close] : ways) {
        SCOPED_TRACE(way);
        EXPECT_EQ(settings.write_string(kSettingsSection, "COM", device.port()), 0);
        start_dialog();
        // Without an open port here, the check that closing releases it would hold for nothing.
        ASSERT_TRUE(dialog->port_open());
        dialog->MoveWindow({x, 45});
        close(*this);
        EXPECT_FALSE(drive::visible(main()));
        EXPECT_EQ(dialog->result(), kit::IDCANCEL);
        EXPECT_EQ(settings.get_int(kSettingsSection, "X", 0), x);
        EXPECT_EQ(settings.get_int(kSettingsSection, "Y", 0), 45);
        EXPECT_FALSE(dialog->port_open());
        dialog.reset();
        x += 100;
    }
}

TEST_F(DesktopTest, SettingsThatCannotBeWrittenAreToldOnceWithTheFolder)
{
    start_device();
    // Kept as exact text, to show at the end that no failed write has changed or emptied the file.
    const std::string kept = "[T7WAssist]\nCOM=" + device.port() + "\n";
    write_file(dir / "Tovan.ini", std::vector<std::uint8_t>(kept.begin(), kept.end()));
    // Read-only: the mode's write bits on POSIX, the attribute on Windows.
    const auto writable = fs::status(dir / "Tovan.ini").permissions();
    fs::permissions(dir / "Tovan.ini", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    start_dialog();
    ASSERT_TRUE(dialog->port_open());
    // Two answers serve three boxes: the report between the file dialogs takes none from the
    // queue.
    modals.then(pick_file("a"));
    modals.then(pick_file("b"));
    press(res::kIdFileButton);
    press(res::kIdFileButton);
    drive::key(main(), drive::Key::escape);
    EXPECT_FALSE(drive::visible(main()));
    const std::string told = format_error(text::kSettingsNotSaved, kReadOnlyFileCode) + utf8(dir);
    // Three writes fail: the path of "a", the path of "b" and the position on closing. The first
    // is reported, between the two file dialogs; the others add no box.
    EXPECT_EQ(modals.seen, (Seen{kFileDialog, told, kFileDialog}));
    EXPECT_EQ(box_text(res::kIdFileBox), "b.bin");  // the choice stands
    fs::permissions(dir / "Tovan.ini", writable);
    EXPECT_EQ(test::file_text(dir / "Tovan.ini"), kept);
}

TEST_F(DesktopTest, VersionAndAboutBoxesCloseEveryWay)
{
    start_dialog();
    using Way = Modals::Answer;
    const std::pair<const char*, Way> ways[] = {
        {"OK", press_ok()},
        {"Enter", [](Window d) { drive::key(d, drive::Key::enter); }},
        {"Esc", [](Window d) { drive::key(d, drive::Key::escape); }},
        {"close box", [](Window d) { drive::close(d); }},
    };
    for (const auto& [way, close] : ways) {
        SCOPED_TRACE(way);
        bool closed = false;
        Window owner;
        // The structured bindings go in by init capture, because C++17 does not let a lambda
        // capture them by name. The same answer serves the version and the about box, and the
        // caption tells which one is up.
        const auto answer = [&, way = way, close = close](Window d) {
            // Read before close(d), while the box still stands over its owner.
            owner = drive::owner(d);
            if (std::string(way) == "OK")
                picture(d, drive::caption(d) == text::kVersionCaption ? "version" : "about");
            close(d);
            closed = drive::ended(d);
        };
        modals.seen.clear();
        modals.then(answer);
        press(res::kIdVersionButton);
        modals.then(answer);
        // Sends the About item's command straight to the dialog, so the test does not depend on
        // how a platform shows its system menu.
        dialog->OnSysCommand(0x0010, 0);
        EXPECT_EQ(modals.seen, (Seen{text::kVersionCaption, text::kAboutCaption}));
        EXPECT_TRUE(closed);
        EXPECT_EQ(owner, main());
        EXPECT_TRUE(drive::visible(main()));
    }
}

// The system menu ends with a separator and the About item, which opens the
// about box.
TEST_F(DesktopTest, SystemMenuEndsWithTheAboutItem)
{
    start_dialog();
    const std::vector<std::string> items = drive::system_menu(main());
    // The kit's own menu has a known content and is compared whole. A menu supplied by the window
    // system has items of its own in front, so just its last two are checked. A separator reads as
    // an empty string.
    if (kStandInSystemMenu) {
        EXPECT_EQ(items, (std::vector<std::string>{text::kSysMenuClose, "", text::kSysMenuAbout}));
    } else {
        // More than two items are required before indexing, as size() - 2 is unsigned and would
        // wrap round on a shorter list.
        ASSERT_GT(items.size(), 2U);
        EXPECT_EQ(items[items.size() - 2], "");
        EXPECT_EQ(items.back(), text::kSysMenuAbout);
    }
    modals.seen.clear();
    modals.then(press_ok());
    dialog->OnSysCommand(0x0010, 0);
    EXPECT_EQ(modals.seen, Seen{text::kAboutCaption});
}

}  // namespace
}  // namespace tovan::test
