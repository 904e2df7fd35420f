// What the desktop scenarios share, on every backend: a settings file in a
// temporary folder, the modal windows answered by script through the kit's
// test driver, the simulated device, and the main dialog with its settling
// waits recorded instead of slept.
#pragma once
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "res/dialog_templates.h"
#include "res/texts.h"
#include "settings/settings_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/random_bytes.h"
#include "ui/cprogress_ctrl_dlg.h"
#include "ui/ctovan_dlg.h"
#include "ui/kit/message_box.h"
#include "ui/kit/modal.h"
#include "ui/kit/testing/test_driver.h"
#include "test_device.h"

namespace tovan::test {

namespace fs = std::filesystem;
namespace drive = kit::testing;
using drive::Window;
using Seen = std::vector<std::string>;

// What the file dialog is recorded as.
inline constexpr char kFileDialog[] = "(file dialog)";

inline std::string utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Answers every modal window: a message box is recorded by its text, checked
// for the form every box has, and closed with OK; a dialog is recorded by its
// caption (the file dialog as kFileDialog) and answered by the next scripted
// answer (none left: it is cancelled).
class Modals {
public:
    using Answer = std::function<void(Window)>;

    Modals() { drive::set_modal_handler([this](Window w) { handle(w); }); }
    ~Modals() { drive::set_modal_handler(nullptr); }

    void then(Answer answer) { answers_.push_back(std::move(answer)); }

    Seen seen;                           // in the order shown
    std::function<void(Window)> on_box;  // looks at each box before it closes

private:
    void handle(Window window)
    {
        switch (drive::kind_of(window)) {
        case drive::Kind::message_box: {
            const drive::Box box = drive::read_box(window);
            seen.push_back(box.text);
            // One OK button, the warning icon, the program's name, the main window as owner.
            EXPECT_EQ(box.buttons, std::vector<int>{kit::IDOK});
            EXPECT_EQ(box.icon, drive::Icon::warning);
            EXPECT_EQ(box.caption, "Tovan");
            if (const kit::Dialog* main = kit::main_window()) {
                EXPECT_EQ(drive::owner(window), drive::window_of(*main));
            }
            if (on_box)
                on_box(window);
            drive::accept_box(window);
            return;
        }
        case drive::Kind::file_dialog:
            seen.push_back(kFileDialog);
            break;
        case drive::Kind::kit_dialog:
            seen.push_back(drive::caption(window));
            break;
        }
        if (answers_.empty())
            return;
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        answer(window);
    }

    std::deque<Answer> answers_;
};

// With TOVAN_SCREENSHOTS=DIR, the window's picture as DIR/BACKEND-NAME.png:
// the same pictures from every backend, for the README.
inline void picture(Window window, const char* name)
{
    const char* folder = std::getenv("TOVAN_SCREENSHOTS");
    if (!folder || !*folder)
        return;
    const std::string path = std::string(folder) + "/" + drive::backend_name() + "-" + name + ".png";
    EXPECT_EQ(drive::save_picture(window, path), 0) << path;
}

// Scripted answers.
inline Modals::Answer pick_port(const std::string& name)
{
    return [name](Window d) {
        drive::type(d, res::kIdPortList, name);
        drive::press(d, kit::IDOK);
    };
}
inline Modals::Answer pick_file(const std::string& name)
{
    return [name](Window d) { drive::choose_file(d, name); };
}
inline Modals::Answer cancel_it()
{
    return [](Window d) { drive::cancel(d); };
}
inline Modals::Answer press_ok()
{
    return [](Window d) { drive::press(d, kit::IDOK); };
}

struct Buttons {
    bool port, file, start;
    bool operator==(const Buttons&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Buttons& b)
{
    return out << "{port " << b.port << ", file " << b.file << ", start " << b.start << "}";
}

// The progress window while it exists (shown or not), else null.
inline ui::CProgressCtrlDlg* progress_window()
{
    return dynamic_cast<ui::CProgressCtrlDlg*>(drive::dialog_of(drive::find_window(text::kProgressCaption)));
}

// Members are public: the tests' step tables work on the fixture.
class DesktopTest : public ::testing::Test {
public:
    void SetUp() override { kit::set_application_name("Tovan"); }

    void TearDown() override
    {
        dialog.reset();
        kit::set_main_window(nullptr);
        stop_device();
        std::error_code ignored;
        fs::current_path(start_folder, ignored);
        fs::remove_all(dir, ignored);
    }

    // The main dialog, initialised and shown.
    void start_dialog()
    {
        dialog = std::make_unique<ui::CTovanDlg>(settings);
        kit::set_main_window(dialog.get());
        // The wait runs on the transfer's worker; what the test does in it
        // runs on the window's thread, as everything that looks at windows must.
        dialog->set_settle_wait([this](const event::Settle& settle) {
            dialog->transfer_task().call_on_window_thread([&] {
                waits.push_back(settle.ms);
                if (on_wait)
                    on_wait();
            });
        });
        dialog->Create();
    }

    Window main() const { return drive::window_of(*dialog); }
    void press(int id) { drive::press(main(), id); }

    // Presses Start and serves the windows until the transfer has ended.
    void press_start()
    {
        press(res::kIdStartButton);
        dialog->transfer_task().wait();
    }

    void start_device() { ASSERT_EQ(device.start(), 0) << "no simulated device"; }
    void stop_device() { device.stop(); }

    std::string write_image(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const fs::path path = dir / fs::path(std::u8string(name.begin(), name.end()));
        write_file(path, bytes);
        return utf8(path);
    }

    Buttons buttons() const
    {
        return {drive::enabled(main(), res::kIdPortButton), drive::enabled(main(), res::kIdFileButton),
                drive::enabled(main(), res::kIdStartButton)};
    }
    std::string box_text(int id) const { return drive::text(main(), id); }
    std::string setting(const char* key) const { return settings.get_string(kSettingsSection, key, "<absent>"); }
    kit::Point origin() const { return dialog->GetWindowOrigin(); }

    const fs::path start_folder = fs::current_path();
    // A folder name beyond ASCII: the paths are handed on as UTF-8 everywhere.
    fs::path dir = [] {
        const std::string tag = std::to_string(std::random_device{}());
        auto d = fs::temp_directory_path() / (u8"tovan-画面-" + std::u8string(tag.begin(), tag.end()));
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }();
    SettingsFile settings{utf8(dir / "Tovan.ini")};
    Modals modals;
    std::unique_ptr<ui::CTovanDlg> dialog;
    std::vector<unsigned> waits;
    std::function<void()> on_wait;
    TestDevice device;
};

}  // namespace tovan::test
