// Window frames on a real X server, with no window manager and under
// openbox, a desktop's window manager that frames windows (a title bar and
// borders): the main window's frame stands where the settings say and Esc
// saves that same corner back, start after start; every modal box, the
// toolkit's own too, opens centred over the main window, and a box at
// start-up, before the main window shows, centred on the screen; the progress
// window stands on the main window's client area; each frame has a close box
// and no maximise box. Where a frame stands, and what its window
// manager allows, is read from the X server itself.
#include <QApplication>
#include <QFileDialog>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "openbox_session.h"
#include "res/dialog_templates.h"
#include "res/texts.h"
#include "settings/settings_file.h"
#include "tests/support/file_bytes.h"
#include "ui/cprogress_ctrl_dlg.h"
#include "ui/ctovan_dlg.h"
#include "ui/info_boxes.h"
#include "ui/kit/message_box.h"
#include "ui/kit/modal.h"
#include "ui/kit/qt/modal_qt.h"
#include "x_frame.h"

namespace tovan::test {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kAboutCommand = 0x0010;

std::uint32_t x_window(QWidget& widget) { return static_cast<std::uint32_t>(widget.winId()); }

// Waits until the X server's frame of `window` stays put (the window manager
// is done placing it) and the toolkit has heard of it.
XRect settled_frame(QWidget& window)
{
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    XRect last = frame_on_screen(x_window(window));
    for (int unchanged = 0, rounds = 0; unchanged < 5 && rounds < 200; ++rounds) {
        QTest::qWait(10);
        const XRect now = frame_on_screen(x_window(window));
        unchanged = (now.x == last.x && now.y == last.y && now.width == last.width) ? unchanged + 1 : 0;
        last = now;
    }
    return last;
}

// Under openbox the window stands inside a frame of openbox's own theme,
// with a title bar, as the frame's extents declare.
void expect_real_frame(std::uint32_t window, const XRect& frame)
{
    const std::optional<FrameExtents> extents = declared_frame_extents(window);
    ASSERT_TRUE(extents);
    EXPECT_GT(extents->top, 0);
    const XPoint client = client_origin_on_screen(window);
    EXPECT_EQ(client.x - frame.x, extents->left);
    EXPECT_EQ(client.y - frame.y, extents->top);
    static bool told = false;
    if (!std::exchange(told, true))
        std::cout << "openbox frame extents (left, right, top, bottom): " << extents->left << ", " << extents->right
                  << ", " << extents->top << ", " << extents->bottom << "\n";
}

struct Centre {
    int x, y;
};
Centre centre_of(const XRect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// One run of the window system: none, or openbox.
struct WindowSystem {
    const char* name;
    bool openbox;
};
const WindowSystem kWindowSystems[] = {{"no window manager", false}, {"openbox", true}};

// The main dialog, shown, with its frame corner saved at 300,200 before it
// started; the kit's main window while it lasts.
struct MainDialogAt300x200 {
    explicit MainDialogAt300x200(const std::string& settings_path) : settings(settings_path)
    {
        EXPECT_EQ(settings.write_int(kSettingsSection, "X", 300), 0);
        EXPECT_EQ(settings.write_int(kSettingsSection, "Y", 200), 0);
        dialog = std::make_unique<ui::CTovanDlg>(settings);
        kit::set_main_window(dialog.get());
        dialog->Create();
    }
    ~MainDialogAt300x200() { kit::set_main_window(nullptr); }

    SettingsFile settings;
    std::unique_ptr<ui::CTovanDlg> dialog;
};

class FramePosition : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        kit::set_application_name("Tovan");
        // Each modal window goes to on_modal, else it is accepted (the
        // message box of a start without settings).
        kit::set_modal_hook([this](QDialog& d) {
            if (on_modal)
                on_modal(d);
            else
                d.accept();
        });
    }

    void TearDown() override
    {
        kit::set_modal_hook(nullptr);
        fs::remove_all(dir_);
    }

    std::unique_ptr<OpenboxSession> start(const WindowSystem& system)
    {
        if (!system.openbox)
            return nullptr;
        const fs::path log = dir_ / "openbox.log";
        auto manager = std::make_unique<OpenboxSession>(log.string());
        EXPECT_TRUE(manager->managing()) << "openbox did not come to manage the screen (another window manager holds it?) " << file_text(log);
        return manager;
    }

    std::string setting(const char* key) const
    {
        return SettingsFile(settings_path()).get_string(kSettingsSection, key, "<absent>");
    }
    std::string settings_path() const { return (dir_ / "Tovan.ini").string(); }

    const fs::path dir_ = fs::temp_directory_path() / ("tovan-frames-" + std::to_string(::getpid()));
    std::function<void(QDialog&)> on_modal;
};

// Placing the main window and reading its corner back is the identity, frame
// corner in and frame corner out, and so no start moves the window.
TEST_F(FramePosition, MainWindowStandsWhereSavedAndEscSavesTheSameCorner)
{
    const struct {
        const char* name;
        std::optional<std::pair<int, int>> saved;
        XRect want;
    } starts[] = {
        {"no settings", std::nullopt, {10, 10}},
        {"saved 100,100", std::make_pair(100, 100), {100, 100}},
        {"saved 37,611", std::make_pair(37, 611), {37, 611}},
    };
    for (const WindowSystem& system : kWindowSystems) {
        SCOPED_TRACE(system.name);
        const auto manager = start(system);
        for (const auto& s : starts) {
            SCOPED_TRACE(s.name);
            fs::remove(dir_ / "Tovan.ini");
            SettingsFile settings(settings_path());
            if (s.saved) {
                EXPECT_EQ(settings.write_int(kSettingsSection, "X", s.saved->first), 0);
                EXPECT_EQ(settings.write_int(kSettingsSection, "Y", s.saved->second), 0);
            }
            // Each start after the first from what the one before saved.
            for (int run = 0; run < 3; ++run) {
                ui::CTovanDlg dialog(settings);
                kit::set_main_window(&dialog);
                dialog.Create();
                QWidget& window = *dialog.widget();
                const XRect frame = settled_frame(window);
                EXPECT_EQ(frame.x, s.want.x) << "run " << run;
                EXPECT_EQ(frame.y, s.want.y) << "run " << run;
                if (system.openbox)
                    expect_real_frame(x_window(window), frame);
                QTest::keyClick(&window, Qt::Key_Escape);
                kit::set_main_window(nullptr);
                EXPECT_EQ(setting("X"), std::to_string(s.want.x)) << "run " << run;
                EXPECT_EQ(setting("Y"), std::to_string(s.want.y)) << "run " << run;
            }
        }
    }
}

// The port dialog, the file dialog, the message boxes after each, the
// version, about and completion boxes: each one's centre on the main
// window's, as the X server has their frames.
TEST_F(FramePosition, EveryModalBoxOpensCentredOverTheMainWindow)
{
    constexpr int kFewPixels = 2;
    for (const WindowSystem& system : kWindowSystems) {
        SCOPED_TRACE(system.name);
        const auto manager = start(system);
        MainDialogAt300x200 main_dialog(settings_path());
        ui::CTovanDlg& dialog = *main_dialog.dialog;
        const Centre main = centre_of(settled_frame(*dialog.widget()));

        std::vector<std::pair<std::string, Centre>> centres;
        on_modal = [&](QDialog& box) {
            const std::string name = qobject_cast<QFileDialog*>(&box) ? "(file dialog)" : box.windowTitle().toStdString();
            centres.emplace_back(name, centre_of(settled_frame(box)));
            box.reject();
        };
        QTest::mouseClick(dialog.GetDlgItem(res::kIdPortButton), Qt::LeftButton);
        QTest::mouseClick(dialog.GetDlgItem(res::kIdFileButton), Qt::LeftButton);
        QTest::mouseClick(dialog.GetDlgItem(res::kIdVersionButton), Qt::LeftButton);
        dialog.OnSysCommand(kAboutCommand, 0);
        ui::CSuccessDlg completion;
        completion.DoModal();
        on_modal = nullptr;
        QTest::keyClick(dialog.widget(), Qt::Key_Escape);

        const char* const wanted[] = {text::kPortDialogCaption, "Tovan", "(file dialog)", "Tovan",
                                      text::kVersionCaption, text::kAboutCaption, text::kCompletionCaption};
        ASSERT_EQ(centres.size(), std::size(wanted));
        for (std::size_t i = 0; i < centres.size(); ++i) {
            const auto& [caption, centre] = centres[i];
            EXPECT_EQ(caption, wanted[i]);
            EXPECT_LE(std::abs(centre.x - main.x), kFewPixels) << caption << " x " << centre.x << " main " << main.x;
            EXPECT_LE(std::abs(centre.y - main.y), kFewPixels) << caption << " y " << centre.y << " main " << main.y;
        }
    }
}

// At start-up the main window is not shown yet: the box saying the
// remembered port does not open, then the prompt for a port, each open
// centred on the screen, as Windows centres a box whose owner is hidden.
TEST_F(FramePosition, StartUpBoxesOpenCentredOnTheScreen)
{
    constexpr int kFewPixels = 2;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const WindowSystem& system : kWindowSystems) {
        SCOPED_TRACE(system.name);
        const auto manager = start(system);
        fs::remove(dir_ / "Tovan.ini");
        SettingsFile settings(settings_path());
        EXPECT_EQ(settings.write_string(kSettingsSection, "COM", "/nonexistent/port"), 0);

        std::vector<Centre> centres;
        on_modal = [&](QDialog& box) {
            centres.push_back(centre_of(settled_frame(box)));
            box.accept();
        };
        ui::CTovanDlg dialog(settings);
        kit::set_main_window(&dialog);
        dialog.Create();
        on_modal = nullptr;
        QTest::keyClick(dialog.widget(), Qt::Key_Escape);
        kit::set_main_window(nullptr);

        ASSERT_EQ(centres.size(), 2u);  // the open failure, then the prompt
        for (const Centre& centre : centres) {
            EXPECT_LE(std::abs(centre.x - screen.center().x()), kFewPixels) << centre.x;
            EXPECT_LE(std::abs(centre.y - screen.center().y()), kFewPixels) << centre.y;
        }
    }
}

// Each window asks for the frame the Win32 backend makes of the same
// template: a title with the system menu and the close box, no minimise or
// maximise box, no resizing; openbox, framing it, allows moving and closing
// and neither maximising nor resizing. (Openbox offers minimising to every
// window of the normal, dialog and utility types whatever its hints ask.)
TEST_F(FramePosition, FramesHaveACloseBoxButNoMaximiseOrResizing)
{
    constexpr std::uint32_t kFunctionsCount = 1, kDecorationsCount = 2;
    constexpr std::uint32_t kFuncAll = 1, kFuncMove = 4, kFuncMinimise = 8, kFuncMaximise = 16,
                            kFuncClose = 32;
    constexpr std::uint32_t kDecorAll = 1, kDecorTitle = 8, kDecorMenu = 16, kDecorMinimise = 32,
                            kDecorMaximise = 64;
    const auto manager = start({"openbox", true});
    MainDialogAt300x200 main_dialog(settings_path());
    ui::CTovanDlg& dialog = *main_dialog.dialog;

    struct Seen {
        std::string caption;
        std::optional<MotifHints> hints;
        std::vector<std::string> actions;
    };
    std::vector<Seen> windows;
    const auto note = [&](QWidget& window) {
        settled_frame(window);
        windows.push_back({window.windowTitle().toStdString(), motif_hints(x_window(window)),
                           allowed_actions(x_window(window))});
    };
    note(*dialog.widget());
    on_modal = [&](QDialog& box) {
        note(box);
        box.reject();
    };
    QTest::mouseClick(dialog.GetDlgItem(res::kIdPortButton), Qt::LeftButton);
    QTest::mouseClick(dialog.GetDlgItem(res::kIdVersionButton), Qt::LeftButton);
    on_modal = nullptr;
    QTest::keyClick(dialog.widget(), Qt::Key_Escape);

    ASSERT_EQ(windows.size(), 4u);  // the main window, the port dialog, the cancel's box, the version box
    for (const Seen& w : windows) {
        SCOPED_TRACE(w.caption);
        ASSERT_TRUE(w.hints);
        EXPECT_EQ(w.hints->flags & (kFunctionsCount | kDecorationsCount), kFunctionsCount | kDecorationsCount);
        EXPECT_EQ(w.hints->functions & (kFuncAll | kFuncMinimise | kFuncMaximise | kFuncMove | kFuncClose),
                  kFuncMove | kFuncClose);
        EXPECT_EQ(w.hints->decorations & (kDecorAll | kDecorMinimise | kDecorMaximise | kDecorTitle | kDecorMenu),
                  kDecorTitle | kDecorMenu);
        const auto allowed = [&w](const char* action) {
            return std::find(w.actions.begin(), w.actions.end(), action) != w.actions.end();
        };
        EXPECT_TRUE(allowed("_NET_WM_ACTION_CLOSE"));
        EXPECT_TRUE(allowed("_NET_WM_ACTION_MOVE"));
        for (const char* refused : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                                    "_NET_WM_ACTION_RESIZE"})
            EXPECT_FALSE(allowed(refused)) << refused;
    }
}

// The progress window keeps its own place: its frame's corner on the top-left
// corner of the main window's client area.
TEST_F(FramePosition, ProgressWindowStandsOnTheMainWindowsClientArea)
{
    for (const WindowSystem& system : kWindowSystems) {
        SCOPED_TRACE(system.name);
        const auto manager = start(system);
        MainDialogAt300x200 main_dialog(settings_path());
        ui::CTovanDlg& dialog = *main_dialog.dialog;
        settled_frame(*dialog.widget());
        const XPoint client = client_origin_on_screen(x_window(*dialog.widget()));

        ui::CProgressCtrlDlg progress(&dialog);
        progress.ShowWindow();
        const XRect frame = settled_frame(*progress.widget());
        EXPECT_EQ(frame.x, client.x);
        EXPECT_EQ(frame.y, client.y);
        progress.ShowWindow(false);
        QTest::keyClick(dialog.widget(), Qt::Key_Escape);
    }
}

}  // namespace
}  // namespace tovan::test
