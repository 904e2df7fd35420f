// What the desktop tests share: a settings file in a temporary folder, the
// modal windows answered by script, the simulated device on a pseudo-terminal,
// and the main dialog with its settling waits recorded instead of slept.
#pragma once
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <deque>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "settings/settings_file.h"
#include "res/dialog_templates.h"
#include "sim/device_sim.h"
#include "tests/support/file_bytes.h"
#include "tests/support/random_bytes.h"
#include "tests/support/serving_device.h"
#include "ui/cport_dlg.h"
#include "ui/cprogress_ctrl_dlg.h"
#include "ui/ctovan_dlg.h"
#include "ui/info_boxes.h"
#include "ui/kit/modal.h"
#include "ui/kit/qt/modal_qt.h"

namespace tovan::test {

namespace fs = std::filesystem;

inline std::string name_of(QDialog& dialog)
{
    if (dynamic_cast<ui::CTovanDlg*>(&dialog))
        return "CTovanDlg";
    if (dynamic_cast<ui::CPortDlg*>(&dialog))
        return "CPortDlg";
    if (dynamic_cast<ui::CSuccessDlg*>(&dialog))
        return "CSuccessDlg";
    if (dynamic_cast<ui::CVersionDlg*>(&dialog))
        return "CVersionDlg";
    if (dynamic_cast<ui::CAboutDlg*>(&dialog))
        return "CAboutDlg";
    if (qobject_cast<QFileDialog*>(&dialog))
        return "QFileDialog";
    return "?";
}

// Answers every modal window: a message box is recorded by its text and
// closed with OK; any other window is recorded by its class and answered by
// the next scripted answer (none left: it is cancelled).
class Modals {
public:
    using Answer = std::function<void(QDialog&)>;

    Modals() { kit::set_modal_hook([this](QDialog& d) { handle(d); }); }
    ~Modals() { kit::set_modal_hook(nullptr); }

    void then(Answer answer) { answers_.push_back(std::move(answer)); }

    std::vector<std::string> seen;          // in the order shown
    std::function<void(QMessageBox&)> on_box;  // looks at each box before it closes

private:
    void handle(QDialog& dialog)
    {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            seen.push_back(box->text().toStdString());
            if (on_box)
                on_box(*box);
            box->accept();
            return;
        }
        seen.push_back(name_of(dialog));
        if (answers_.empty())
            return;
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        answer(dialog);
    }

    std::deque<Answer> answers_;
};

inline void click(QWidget* button)
{
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Scripted answers.
inline Modals::Answer pick_port(const std::string& name)
{
    return [name](QDialog& d) {
        auto& dialog = dynamic_cast<kit::Dialog&>(d);
        static_cast<QComboBox*>(dialog.GetDlgItem(res::kIdPortList))->setEditText(QString::fromStdString(name));
        click(dialog.GetDlgItem(kit::IDOK));
    };
}
inline Modals::Answer pick_file(const std::string& name)
{
    return [name](QDialog& d) {
        static_cast<QFileDialog&>(d).selectFile(QString::fromStdString(name));
        d.accept();
    };
}
inline Modals::Answer cancel_it()
{
    return [](QDialog& d) { d.reject(); };
}
inline Modals::Answer press_ok()
{
    return [](QDialog& d) { click(dynamic_cast<kit::Dialog&>(d).GetDlgItem(kit::IDOK)); };
}

struct Buttons {
    bool port, file, start;
    bool operator==(const Buttons&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Buttons& b)
{
    return out << "{port " << b.port << ", file " << b.file << ", start " << b.start << "}";
}

inline ui::CProgressCtrlDlg* progress_window()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<ui::CProgressCtrlDlg*>(w))
            return p;
    return nullptr;
}

// Members are public: the tests' step tables work on the fixture.
class UiTest : public ::testing::Test {
public:
    void TearDown() override
    {
        dialog.reset();
        kit::set_main_window(nullptr);
        stop_device();
        ::chdir(start_folder.c_str());
        fs::remove_all(dir);
    }

    // The main dialog, initialised and shown.
    void start_dialog()
    {
        dialog = std::make_unique<ui::CTovanDlg>(settings);
        kit::set_main_window(dialog.get());
        // The wait runs on the transfer's worker; what the test does in it
        // runs on the window's thread, as everything that looks at widgets must.
        dialog->set_settle_wait([this](unsigned ms) {
            dialog->transfer_task().call_on_window_thread([&] {
                waits.push_back(ms);
                if (on_wait)
                    on_wait();
            });
        });
        dialog->Create();
    }

    // Presses Start and serves the windows until the transfer has ended.
    void press_start()
    {
        click(item(res::kIdStartButton));
        dialog->transfer_task().wait();
    }

    void start_device(std::map<unsigned, sim::Fault> faults = {}, unsigned baud = 0)
    {
        ASSERT_EQ(device.start(std::move(faults), baud), 0);
    }
    void stop_device() { device.stop(); }

    std::string write_image(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const auto path = dir / name;
        write_file(path, bytes);
        return path.string();
    }

    QWidget* item(int id) const { return dialog->GetDlgItem(id); }
    Buttons buttons() const
    {
        return {item(res::kIdPortButton)->isEnabled(), item(res::kIdFileButton)->isEnabled(),
                item(res::kIdStartButton)->isEnabled()};
    }
    std::string box_text(int id) const
    {
        return static_cast<QLineEdit*>(item(id))->text().toStdString();
    }
    std::string setting(const char* key) const { return settings.get_string(kSettingsSection, key, "<absent>"); }

    const std::string start_folder = fs::current_path().string();
    fs::path dir = [] {
        auto d = fs::temp_directory_path() / ("tovan-ui-" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }();
    SettingsFile settings{(dir / "Tovan.ini").string()};
    Modals modals;
    std::unique_ptr<ui::CTovanDlg> dialog;
    std::vector<unsigned> waits;
    std::function<void()> on_wait;
    ServingDevice device;
};

}  // namespace tovan::test
