// The main dialog: start-up, the rules that enable its buttons, the port and
// file choices, the close path, and the version and about boxes.
#include <QScreen>
#include <QContextMenuEvent>
#include <QMenu>
#include <cerrno>

#include "res/texts.h"
#include "transfer/error_text.h"
#include "tests/support/fake_ports.h"
#include "ui_fixture.h"

namespace tovan::test {
namespace {

using Seen = std::vector<std::string>;

TEST_F(UiTest, StartUpWithoutSettingsAsksForAPort)
{
    start_dialog();
    EXPECT_EQ(modals.seen, Seen{text::kChoosePort});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->frameGeometry().topLeft(), QPoint(10, 10));
    EXPECT_EQ(box_text(res::kIdFileBox), text::kFilePrompt);
    EXPECT_EQ(box_text(res::kIdPortBox), text::kPortPrompt);
    EXPECT_EQ(buttons(), (Buttons{true, true, false}));
    EXPECT_FALSE(dialog->port_open());
}

TEST_F(UiTest, StartUpOpensTheRememberedPortOrAsksAfterItsFailure)
{
    start_device();
    const std::string missing = (dir / "no-such-port").string();
    struct Case {
        std::string port;
        Seen seen;
        std::string port_box;
        Buttons buttons;
    };
    const Case cases[] = {
        {device->slave_path(), {}, device->slave_path(), {false, true, false}},
        {missing, {format_error(text::kOpenInvalidHandle, ENOENT), text::kChoosePort}, text::kPortPrompt,
         {true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        settings.write_string(kSettingsSection, "COM", c.port);
        settings.write_int(kSettingsSection, "X", -40);
        settings.write_int(kSettingsSection, "Y", 30);
        modals.seen.clear();
        start_dialog();
        EXPECT_EQ(modals.seen, c.seen);
        EXPECT_EQ(box_text(res::kIdPortBox), c.port_box);
        EXPECT_EQ(buttons(), c.buttons);
        EXPECT_EQ(dialog->frameGeometry().topLeft(), QPoint(-40, 30));
        dialog.reset();
    }
}

// A remembered position is kept while the window can be seen there; else the
// window goes to the primary screen, and that is what is written back.
TEST_F(UiTest, RememberedPositionOffEveryScreenGivesWayToThePrimaryScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint fallback = screen.topLeft() + QPoint(10, 10);
    const struct {
        int x, y;
        QPoint placed;
    } cases[] = {
        {-40, 30, {-40, 30}},                                    // partly off the edge, still seen
        {screen.right() - 100, screen.bottom() - 40, {screen.right() - 100, screen.bottom() - 40}},
        {2147483647, 10, fallback},
        {-2147483647 - 1, -2147483647 - 1, fallback},
        {10, screen.bottom() + 1, fallback},                     // below the screen
        {screen.right() - 20, 10, fallback},                     // a sliver too thin to grab
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        settings.write_int(kSettingsSection, "X", c.x);
        settings.write_int(kSettingsSection, "Y", c.y);
        start_dialog();
        EXPECT_EQ(dialog->frameGeometry().topLeft(), c.placed);
        dialog->close();
        EXPECT_EQ(settings.get_int(kSettingsSection, "X", 0), c.placed.x());
        EXPECT_EQ(settings.get_int(kSettingsSection, "Y", 0), c.placed.y());
        dialog.reset();
    }
}

// The three buttons after each road, every road starting from a dialog with
// no remembered port and a device on the line.
TEST_F(UiTest, ButtonStatesAgainstEvents)
{
    const std::string image = write_image("image.bin", random_bytes(100, 1));
    using Step = std::function<void(UiTest&)>;
    const Step file = [&](UiTest& t) {
        t.modals.then(pick_file(image));
        click(t.item(res::kIdFileButton));
    };
    const Step file_cancelled = [](UiTest& t) {
        t.modals.then(cancel_it());
        click(t.item(res::kIdFileButton));
    };
    const Step port = [](UiTest& t) {
        t.modals.then(pick_port(t.device->slave_path()));
        click(t.item(res::kIdPortButton));
    };
    const Step port_cancelled = [](UiTest& t) {
        t.modals.then(cancel_it());
        click(t.item(res::kIdPortButton));
    };
    const Step port_missing = [](UiTest& t) {
        t.modals.then(pick_port((t.dir / "missing").string()));
        click(t.item(res::kIdPortButton));
    };
    struct Row {
        const char* road;
        std::vector<Step> steps;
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
        fs::remove(dir / "Tovan.ini");  // no remembered port
        start_dialog();
        for (const auto& step : row.steps)
            step(*this);
        EXPECT_EQ(buttons(), row.after);
        EXPECT_EQ(dialog->port_open(), row.port_open);
        dialog.reset();
    }
}

TEST_F(UiTest, PortDialogListsThePortsAndStartsAtCom1)
{
    start_device();
    settings.write_string(kSettingsSection, "COM", (dir / "missing").string());
    start_dialog();
    QStringList entries;
    QString selected;
    modals.then([&](QDialog& d) {
        auto* list = static_cast<QComboBox*>(dynamic_cast<kit::Dialog&>(d).GetDlgItem(res::kIdPortList));
        for (int i = 0; i < list->count(); ++i)
            entries << list->itemText(i);
        selected = list->currentText();
        EXPECT_TRUE(list->isEditable());
        d.reject();
    });
    click(item(res::kIdPortButton));
    ASSERT_GE(entries.size(), 20);
    for (int n = 1; n <= 20; ++n)
        EXPECT_EQ(entries[n - 1], QStringLiteral("COM%1").arg(n));
    for (int i = 20; i < entries.size(); ++i)
        EXPECT_TRUE(entries[i].startsWith(QStringLiteral("/dev/"))) << entries[i].toStdString();
    EXPECT_EQ(selected, QStringLiteral("COM1"));
}

// The ports present follow COM1 to COM20, shown with what is known of them;
// choosing one hands its name alone to the open.
TEST_F(UiTest, PortDialogDescribesPresentPortsAndHandsOnTheirNamesOnly)
{
    FakePorts tree;
    tree.add_usb("ttyUSB0", "0403", "6001", "A10K3X", "ftdi_sio", "1-1");
    tree.add_plain("ttyS4", "serial");
    const std::pair<int, std::string> picks[] = {
        {20, tree.dev("ttyS4")},
        {21, tree.dev("ttyUSB0")},
    };
    for (const auto& [index, name] : picks) {
        SCOPED_TRACE(index);
        ui::CPortDlg port(nullptr, tree.roots());
        QStringList entries;
        modals.then([&, index = index](QDialog& d) {
            auto* list = static_cast<QComboBox*>(port.GetDlgItem(res::kIdPortList));
            for (int i = 0; i < list->count(); ++i)
                entries << list->itemText(i);
            list->setCurrentIndex(index);
            click(port.GetDlgItem(kit::IDOK));
            EXPECT_FALSE(d.isVisible());
        });
        ASSERT_EQ(port.DoModal(), kit::IDOK);
        ASSERT_EQ(entries.size(), 22);
        EXPECT_EQ(entries[19], QStringLiteral("COM20"));
        EXPECT_EQ(entries[20].toStdString(), tree.dev("ttyS4") + " (serial)");
        EXPECT_EQ(entries[21].toStdString(), tree.dev("ttyUSB0") + " usb:0403:6001:A10K3X (FTDI FT232R USB UART)");
        EXPECT_EQ(port.port_name(), name);
    }
}

TEST_F(UiTest, PortChoicesOpenStoreOrReportExactlyAsTyped)
{
    start_device();
    start_dialog();
    const std::string typed = device->slave_path();

    // A typed name that opens: shown and stored as typed.
    modals.seen.clear();
    modals.then(pick_port(typed));
    click(item(res::kIdPortButton));
    EXPECT_EQ(modals.seen, Seen{"CPortDlg"});
    EXPECT_EQ(box_text(res::kIdPortBox), typed);
    EXPECT_EQ(setting("COM"), typed);
    EXPECT_TRUE(dialog->port_open());

    // Cancel: the open port is closed, the prompt is back, nothing is stored.
    modals.seen.clear();
    modals.then(cancel_it());
    click(item(res::kIdPortButton));
    EXPECT_EQ(modals.seen, (Seen{"CPortDlg", text::kCancelledByUser}));
    EXPECT_FALSE(dialog->port_open());
    EXPECT_EQ(box_text(res::kIdPortBox), text::kPortPrompt);
    EXPECT_EQ(setting("COM"), typed);

    // An empty name fails at the open; nothing is stored.
    modals.seen.clear();
    modals.then(pick_port(""));
    click(item(res::kIdPortButton));
    EXPECT_EQ(modals.seen, (Seen{"CPortDlg", format_error(text::kOpenInvalidHandle, ENOENT)}));
    EXPECT_EQ(box_text(res::kIdPortBox), text::kPortPrompt);
    EXPECT_EQ(setting("COM"), typed);
}

TEST_F(UiTest, FileChoiceRemembersThePathShowsTheNameAndStartOpensIt)
{
    fs::create_directories(dir / "images");
    settings.write_string(kSettingsSection, "FileName", (dir / "images" / "old.bin").string());
    start_device();
    settings.write_string(kSettingsSection, "COM", device->slave_path());
    start_dialog();

    QString folder;
    QStringList filters;
    modals.then([&](QDialog& d) {
        auto& files = static_cast<QFileDialog&>(d);
        folder = files.directory().absolutePath();
        filters = files.nameFilters();
        pick_file("fresh")(d);  // typed, without extension, of no existing file
    });
    click(item(res::kIdFileButton));
    EXPECT_EQ(folder.toStdString(), (dir / "images").string());
    EXPECT_EQ(filters, QStringList{QStringLiteral("Version Up Files (*.bin)")});
    EXPECT_EQ(box_text(res::kIdFileBox), "fresh.bin");
    EXPECT_EQ(setting("FileName"), (dir / "images" / "fresh.bin").string());
    EXPECT_EQ(buttons(), (Buttons{false, true, true}));

    // The transfer opens the file by the name shown, in the chosen folder.
    modals.seen.clear();
    press_start();
    EXPECT_EQ(modals.seen, Seen{text::kFileOpenFailed});
    write_image("images/fresh.bin", random_bytes(300, 2));
    modals.seen.clear();
    press_start();
    EXPECT_EQ(modals.seen, Seen{"CSuccessDlg"});

    // Cancelled afterwards: the prompt is back, Start is disabled, the stored
    // path stays and the next dialog starts from it.
    modals.then(cancel_it());
    click(item(res::kIdFileButton));
    EXPECT_EQ(box_text(res::kIdFileBox), text::kFilePrompt);
    EXPECT_FALSE(dialog->file_chosen());
    EXPECT_EQ(buttons(), (Buttons{false, true, false}));
    EXPECT_EQ(setting("FileName"), (dir / "images" / "fresh.bin").string());
}

TEST_F(UiTest, EveryWayOutSavesThePositionAndClosesThePort)
{
    start_device();
    using Close = std::function<void(UiTest&)>;
    const std::pair<const char*, Close> ways[] = {
        {"Exit button", [](UiTest& t) { click(t.item(kit::IDCANCEL)); }},
        {"Esc", [](UiTest& t) { QTest::keyClick(t.dialog.get(), Qt::Key_Escape); }},
        {"Enter in the port box",
         [](UiTest& t) {
             t.item(res::kIdPortBox)->setFocus();
             QTest::keyClick(t.item(res::kIdPortBox), Qt::Key_Return);
         }},
        {"close box", [](UiTest& t) { t.dialog->close(); }},
        {"system menu close", [](UiTest& t) { t.dialog->OnSysCommand(kit::kScClose, 0); }},
    };
    int x = -30;
    for (const auto& [way, close] : ways) {
        SCOPED_TRACE(way);
        settings.write_string(kSettingsSection, "COM", device->slave_path());
        start_dialog();
        ASSERT_TRUE(dialog->port_open());
        dialog->move(x, 45);
        close(*this);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), kit::IDCANCEL);
        EXPECT_EQ(settings.get_int(kSettingsSection, "X", 0), x);
        EXPECT_EQ(settings.get_int(kSettingsSection, "Y", 0), 45);
        EXPECT_FALSE(dialog->port_open());
        dialog.reset();
        x += 100;
    }
}

TEST_F(UiTest, VersionAndAboutBoxesCloseEveryWay)
{
    start_dialog();
    using Way = Modals::Answer;
    const std::pair<const char*, Way> ways[] = {
        {"OK", press_ok()},
        {"Enter", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }},
        {"Esc", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](QDialog& d) { d.close(); }},
    };
    for (const auto& [way, close] : ways) {
        SCOPED_TRACE(way);
        bool closed = false;
        QWidget* owner = nullptr;
        const auto answer = [&, close = close](QDialog& d) {
            owner = d.parentWidget();
            close(d);
            closed = !d.isVisible();
        };
        modals.seen.clear();
        modals.then(answer);
        click(item(res::kIdVersionButton));
        modals.then(answer);
        dialog->OnSysCommand(0x0010, 0);
        EXPECT_EQ(modals.seen, (Seen{"CVersionDlg", "CAboutDlg"}));
        EXPECT_TRUE(closed);
        EXPECT_EQ(owner, dialog.get());
        EXPECT_TRUE(dialog->isVisible());
    }
}

TEST_F(UiTest, SystemMenuStandInOpensOnRightClickAndAltSpace)
{
    start_dialog();
    const std::pair<const char*, std::function<void()>> openers[] = {
        {"right click",
         [&] {
             QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), dialog->mapToGlobal(QPoint(5, 5)));
             QApplication::sendEvent(dialog.get(), &event);
         }},
        {"Alt+Space", [&] { QTest::keyClick(dialog.get(), Qt::Key_Space, Qt::AltModifier); }},
    };
    for (const auto& [how, open] : openers) {
        SCOPED_TRACE(how);
        open();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        const auto actions = menu->actions();
        ASSERT_GE(actions.size(), 2);
        EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
        EXPECT_EQ(actions.back()->text().toStdString(), text::kSysMenuAbout);
        modals.seen.clear();
        modals.then(press_ok());
        actions.back()->trigger();
        menu->close();
        EXPECT_EQ(modals.seen, Seen{"CAboutDlg"});
    }
}

}  // namespace
}  // namespace tovan::test
