// What every dialog does the same way whatever window is behind it: commands
// routed to the handlers, the data exchange, the progress bar's stepping.
#include "ui/kit/dialog.h"

#include <algorithm>
#include <cctype>

#include "ui/kit/modal_placement.h"
#include "ui/kit/progress_bar.h"

namespace tovan::kit {

namespace {

// The length test comes first because std::equal takes its count from the prefix and would
// otherwise read past the end of a shorter text. An empty prefix matches every text.
bool starts_with_ignoring_case(const std::string& text, const std::string& prefix)
{
    if (prefix.size() > text.size())
        return false;
    // std::tolower is undefined for a negative char, which a non-ASCII byte can be, hence the
    // casts.
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

void Dialog::window_command(int id)
{
    if (id == IDOK)
        OnOK();
    else if (id == IDCANCEL)
        OnCancel();
    else
        OnCommand(id);
}

void Dialog::window_sys_command(unsigned command) { OnSysCommand(command, 0); }

void Dialog::window_paint(PaintContext& context) { OnPaint(context); }

void Dialog::window_size(int width, int height) { OnSize({width, height}); }

bool Dialog::window_init() { return OnInitDialog(); }

void Dialog::window_session_end() { OnCloseSignal(); }

void Dialog::window_list_opening(int id) { OnListOpening(id); }

void Dialog::window_list_chosen(int id, const std::string& before) { OnListChosen(id, before); }

void Dialog::place_over_owner()
{
    if (owner_ && owner_->IsWindowVisible())
        MoveWindow(modal_box_origin(*owner_, GetWindowSize()));
}

void Dialog::UpdateData(bool save)
{
    DataExchange dx{*this, save};
    DoDataExchange(dx);
}

bool Dialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void Dialog::OnOK()
{
    // The members are filled before the run ends, so a caller of DoModal reads the new values once
    // it returns IDOK.
    UpdateData(true);
    EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

// The low four bits are masked off before the comparison, so 0xF063 counts as 0xF060 too.
void Dialog::OnSysCommand(unsigned command, long)
{
    // The close item is the close box.
    if ((command & 0xFFF0) == kScClose)
        OnCancel();
}

void DDX_Text(DataExchange& dx, int id, std::string& value)
{
    if (!dx.dialog.HasItem(id))
        return;
    if (dx.save)
        value = dx.dialog.GetItemText(id);
    else
        dx.dialog.SetItemText(id, value);
}

void DDX_CBString(DataExchange& dx, int id, std::string& value)
{
    Dialog& dialog = dx.dialog;
    if (!dialog.HasItem(id))
        return;
    if (dx.save) {
        value = dialog.GetItemText(id);
        return;
    }
    // The first entry that begins with the text, regardless of case; else
    // the text goes into the edit field.
    const int count = dialog.ListEntryCount(id);
    // List order decides, not the closest match: with entries "COM10", "COM1" the value "com1"
    // selects "COM10". An empty value selects the first entry.
    for (int i = 0; i < count; ++i) {
        if (starts_with_ignoring_case(dialog.ListEntry(id, i), value)) {
            dialog.SelectListEntry(id, i);
            return;
        }
    }
    dialog.SetItemText(id, value);
}

void DDX_Control(DataExchange& dx, int id, ProgressBar& control)
{
    // Binding happens on the run towards the controls; a saving run has nothing to fetch, as the
    // bar keeps its own position.
    if (!dx.save && dx.dialog.HasItem(id))
        control.Attach(dx.dialog, id);
}

void ProgressBar::Attach(Dialog& dialog, int id)
{
    // The dialog is only pointed to, so it must outlive any later step or range change.
    dialog_ = &dialog;
    id_ = id;
    show();
}

void ProgressBar::SetRange(int lower, int upper)
{
    lower_ = lower;
    upper_ = upper;
    // std::clamp needs ordered bounds; with SetRange(10, 5) the upper one is taken as 10, and the
    // position becomes 10.
    position_ = std::clamp(position_, lower_, std::max(lower_, upper_));
    show();
}

int ProgressBar::StepIt()
{
    const int before = position_;
    // With the range 0 to 100 and a step of 10, a bar at 100 reaches 110, restarts at 0 and
    // returns 100.
    position_ += step_;
    if (position_ > upper_ || position_ < lower_)
        position_ = lower_;  // past the top: start over
    show();
    return before;
}

void ProgressBar::show() const
{
    // Before Attach only the numbers change; Attach then shows them.
    if (dialog_)
        dialog_->SetItemProgress(id_, lower_, upper_, position_);
}

}  // namespace tovan::kit
