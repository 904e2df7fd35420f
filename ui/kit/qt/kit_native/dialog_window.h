// The window behind every dialog with the Qt backend: a QDialog holding the
// template's controls by number. It reports commands, system commands and
// painting to the dialog through the window_* calls.
#pragma once
#include <QDialog>
#include <map>

#include "ui/kit/qt/dialog_units.h"

class QMenu;

namespace tovan::kit {

class PaintContext;

class DialogWindow : public QDialog {
public:
    // The control numbered `id`, or null: for the backend and for tests that
    // drive the widgets.
    QWidget* GetDlgItem(int id) const;
    const DialogMetrics& metrics() const { return metrics_; }

protected:
    explicit DialogWindow(QWidget* owner) : QDialog(owner) {}

    // A command: a button's click, OK (Enter) or Cancel (Esc, close box).
    virtual void window_command(int id) = 0;
    // An item of the system menu.
    virtual void window_sys_command(unsigned command) = 0;
    virtual void window_paint(PaintContext& context) = 0;
    // The window and its controls exist: the dialog initialises itself.
    virtual bool window_init() = 0;

    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool nativeEvent(const QByteArray& event_type, void* message, qintptr* result) override;

    // The kit's system menu with its close item, where the window has one.
    QMenu* stand_in_menu();
    void show_system_menu(const QPoint& at);

    DialogMetrics metrics_;
    std::map<int, QWidget*> items_;
    QMenu* system_menu_ = nullptr;  // the stand-in, made on first use
    bool native_menu_ = false;      // items went to the platform's own system menu
    bool has_system_menu_ = false;
    bool built_ = false;
    bool ended_ = false;  // EndDialog was called since the last DoModal began
    int default_button_ = 0;  // the template's default push button, or 0
};

}  // namespace tovan::kit
