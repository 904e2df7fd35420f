// The QDialog a DialogWindow holds: it hands what happens to it (a command,
// the dialog keys, the system menu, painting) to that window. The window
// deletes it as the window goes; its overrides are the only way to the
// window, and they end as that deletion begins.
#pragma once
#include <QDialog>

#include "kit_native/dialog_window.h"

class QMenu;

namespace tovan::kit {

class DialogWidget final : public QDialog {
public:
    DialogWidget(DialogWindow& window, QWidget* owner);
    ~DialogWidget() override;

    // The window it reports to.
    DialogWindow& dialog_window() const { return window_; }

    // The template's default push button, pressed by Enter when the focus is
    // on no push button; 0 for none.
    void set_default_button(int id) { default_button_ = id; }

    // Appends an item (a separator when the text is null) to the system menu:
    // the platform's own where a program can add to it, else the kit's
    // stand-in. Nothing for a window whose flags give it no system menu.
    void append_system_menu_item(unsigned command, const char* text);

    // Cancel: Esc, the close box, or the modal run's end.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool nativeEvent(const QByteArray& event_type, void* message, qintptr* result) override;

private:
    bool has_system_menu() const;
    // The kit's system menu with its close item, made on first use; null
    // without a system menu.
    QMenu* stand_in_menu();
    void show_system_menu(const QPoint& at);

    DialogWindow& window_;
    QMenu* system_menu_ = nullptr;  // the stand-in, a child of this widget
    bool native_menu_ = false;  // items went to the platform's own system menu
    int default_button_ = 0;
};

}  // namespace tovan::kit
