// The main dialog's pieces that only the Qt backend has: the port list read
// from the Linux device tree, and the kit's stand-in for the system menu.
#include <QContextMenuEvent>
#include <QMenu>

#include "tests/support/fake_ports.h"
#include "ui/cport_dlg.h"
#include "ui_fixture.h"

namespace tovan::test {
namespace {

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
        std::vector<std::string> entries;
        modals.then([&, index = index](Window d) {
            entries = drive::list_entries(d, res::kIdPortList);
            drive::select_entry(d, res::kIdPortList, index);
            drive::press(d, kit::IDOK);
            EXPECT_TRUE(drive::ended(d));
        });
        ASSERT_EQ(port.DoModal(), kit::IDOK);
        ASSERT_EQ(entries.size(), 22U);
        EXPECT_EQ(entries[19], "COM20");
        EXPECT_EQ(entries[20], tree.dev("ttyS4") + " (serial)");
        EXPECT_EQ(entries[21], tree.dev("ttyUSB0") + " usb:0403:6001:A10K3X (FTDI FT232R USB UART)");
        EXPECT_EQ(port.port_name(), name);
    }
}

// Where the window system gives a program no system menu to add to, the kit
// draws its own: it opens on a right click and on Alt+Space.
TEST_F(UiTest, SystemMenuStandInOpensOnRightClickAndAltSpace)
{
    start_dialog();
    const std::pair<const char*, std::function<void()>> openers[] = {
        {"right click",
         [&] {
             QWidget* window = dialog->widget();
             QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), window->mapToGlobal(QPoint(5, 5)));
             QApplication::sendEvent(window, &event);
         }},
        {"Alt+Space", [&] { QTest::keyClick(dialog->widget(), Qt::Key_Space, Qt::AltModifier); }},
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
        EXPECT_EQ(modals.seen, Seen{text::kAboutCaption});
    }
}

}  // namespace
}  // namespace tovan::test
