// A dialog built from its template: controls addressed by number, placed in
// dialog units of the template's font, the OK and Cancel commands, the
// members-to-controls exchange, and a system menu.
#pragma once
#include <QDialog>
#include <map>
#include <string>

#include "res/dialog_template.h"
#include "ui/kit/dialog_units.h"

class QMenu;

namespace tovan::kit {

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
// System commands of the standard menu items.
inline constexpr unsigned kScClose = 0xF060;

class Dialog;

// One run of the data exchange: towards the controls, or (save) back.
struct DataExchange {
    Dialog& dialog;
    bool save = false;
};

class Dialog : public QDialog {
public:
    // With no owner given, the main window owns the dialog.
    Dialog(const res::DialogTemplate& dialog_template, QWidget* owner);

    // Builds the window, initialises it and runs it modally: IDOK or IDCANCEL.
    int DoModal();
    // Builds the window and initialises it, hidden, to be used modelessly.
    void Create();

    QWidget* GetDlgItem(int id) const;
    void EnableItem(int id, bool enable);
    // Runs the data exchange: save false copies the members into the controls.
    void UpdateData(bool save);
    void EndDialog(int result);

    const res::DialogTemplate& dialog_template() const { return template_; }
    const DialogMetrics& metrics() const { return metrics_; }
    // The system menu: the platform's own where a program can add to it,
    // else the kit's stand-in with the standard close item, opened by a right
    // click or Alt+Space. Appended items reach OnSysCommand.
    QMenu* GetSystemMenu();
    void AppendMenu(unsigned command, const char* text);  // null text: a separator

    // The OK and Cancel commands; Esc and the close box are Cancel.
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnSysCommand(unsigned command, long param);

protected:
    // Runs the exchange towards the controls; true lets the focus go to the
    // first tab stop.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(DataExchange&) {}
    // A click of a button other than OK and Cancel.
    virtual void OnCommand(int) {}

    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool nativeEvent(const QByteArray& event_type, void* message, qintptr* result) override;

private:
    void build();
    QWidget* make_control(const res::ControlTemplate& control);
    void command(int id);
    void show_system_menu(const QPoint& at);

    const res::DialogTemplate& template_;
    DialogMetrics metrics_;
    std::map<int, QWidget*> items_;
    QMenu* system_menu_ = nullptr;
    bool native_menu_ = false;  // items went to the platform's own system menu
    bool built_ = false;
    bool ended_ = false;  // EndDialog was called since the last DoModal began
};

// The exchange for one control: an edit box with a text, a list-with-edit-field
// with a text, a progress bar with the pointer that binds it.
void DDX_Text(DataExchange& dx, int id, std::string& value);
void DDX_CBString(DataExchange& dx, int id, std::string& value);
class ProgressBar;
void DDX_Control(DataExchange& dx, int id, ProgressBar*& control);

}  // namespace tovan::kit
