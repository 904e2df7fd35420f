/*
 * Turns a dialog description into the stream of 16-bit words that Windows reads as an extended
 * dialog template. The header goes first, with window styles, size, caption and font, then one
 * record per control. TemplateWriter only appends, so the order of the calls is the binary layout:
 * a field left out or moved shifts everything the system reads after it. The style helpers
 * translate the res:: flags into Win32 bits.
 */
#include "ui/kit/win32/dialog_template_win32.h"

#include <commctrl.h>
#include <string>

#include "platform/windows_text.h"

namespace tovan::kit {

namespace {

// The predefined window classes as template ordinals.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;
constexpr WORD kComboBoxClass = 0x0085;

class TemplateWriter {
public:
    void word(WORD value) { words_.push_back(value); }
    void dword(DWORD value)
    {
        // Low word first, the way a little-endian DWORD lies in memory.
        word(LOWORD(value));
        word(HIWORD(value));
    }
    void text(const char* utf8)
    {
        for (const wchar_t c : wide_from_utf8(utf8))
            word(static_cast<WORD>(c));
        // The terminating zero is part of the field, so an empty text still takes one word.
        word(0);
    }
    void ordinal(WORD value)
    {
        // 0xFFFF tells the system that a number follows in place of a string.
        word(0xFFFF);
        word(value);
    }
    void align_dword()
    {
        // Counts from the start of the buffer, so it holds only while the buffer itself is
        // DWORD-aligned.
        if (words_.size() % 2)
            word(0);
    }
    std::vector<WORD> take() { return std::move(words_); }

private:
    std::vector<WORD> words_;
};

DWORD window_style(unsigned style)
{
    // DS_SETFONT announces the font fields that the header writes after the caption; the two must
    // stay together. WS_VISIBLE is absent, so the dialog is created hidden and has to be shown
    // separately.
    DWORD out = WS_POPUP | DS_SETFONT;
    if (style & res::kCaption)
        out |= WS_CAPTION;
    if (style & res::kSysMenu)
        out |= WS_SYSMENU;
    if (style & res::kModalFrame)
        out |= DS_MODALFRAME;
    if (style & res::kResizable)
        out |= WS_THICKFRAME | WS_MAXIMIZEBOX;
    return out;
}

DWORD control_style(const res::ControlTemplate& control)
{
    DWORD out = WS_CHILD | WS_VISIBLE;
    if (control.style & res::kTabStop)
        out |= WS_TABSTOP;
    if (control.style & res::kGroup)
        out |= WS_GROUP;
    if (control.style & res::kDisabled)
        out |= WS_DISABLED;
    if (control.style & res::kBorder)
        out |= WS_BORDER;
    if (control.style & res::kVScroll)
        out |= WS_VSCROLL;
    switch (control.kind) {
    case res::ControlKind::PushButton: return out | BS_PUSHBUTTON;
    case res::ControlKind::DefPushButton: return out | BS_DEFPUSHBUTTON;
    case res::ControlKind::Edit:
        return out | ES_LEFT | ES_AUTOHSCROLL | ((control.style & res::kReadOnly) ? ES_READONLY : 0);
    case res::ControlKind::StaticLeft:
    case res::ControlKind::StaticCentre:
        out |= control.kind == res::ControlKind::StaticLeft ? SS_LEFT : SS_CENTER;
        return out | ((control.style & res::kNoPrefix) ? SS_NOPREFIX : 0);
    case res::ControlKind::Icon: return out | SS_ICON;
    case res::ControlKind::ComboDropDown:
        // The edit field scrolls, so a typed name is never cut at its width.
        return out | CBS_DROPDOWN | CBS_AUTOHSCROLL;
    case res::ControlKind::ProgressBar: return out;
    }
    return out;
}

DWORD control_ex_style(unsigned style)
{
    DWORD out = 0;
    if (style & res::kStaticEdge)
        out |= WS_EX_STATICEDGE;
    if (style & res::kTransparent)
        out |= WS_EX_TRANSPARENT;
    return out;
}

void write_class(TemplateWriter& out, res::ControlKind kind)
{
    switch (kind) {
    case res::ControlKind::PushButton:
    case res::ControlKind::DefPushButton: out.ordinal(kButtonClass); return;
    case res::ControlKind::Edit: out.ordinal(kEditClass); return;
    case res::ControlKind::StaticLeft:
    case res::ControlKind::StaticCentre:
    case res::ControlKind::Icon: out.ordinal(kStaticClass); return;
    case res::ControlKind::ComboDropDown: out.ordinal(kComboBoxClass); return;
    // This class has no ordinal and goes by name; the common controls must have registered it
    // before the dialog is created, or the creation fails.
    case res::ControlKind::ProgressBar: out.text("msctls_progress32"); return;
    }
}

}  // namespace

std::vector<WORD> dialog_template_words(const res::DialogTemplate& dialog)
{
    TemplateWriter out;
    out.word(1);       // version of the extended template
    // The signature comes second and sets the extended form apart from the older template, which
    // starts with its style.
    out.word(0xFFFF);  // its signature
    out.dword(0);      // help context
    out.dword((dialog.style & res::kAppWindow) ? WS_EX_APPWINDOW : 0);
    out.dword(window_style(dialog.style));
    // Must equal the number of records the loop below writes, as the system reads exactly that
    // many.
    out.word(static_cast<WORD>(dialog.controls.size()));
    for (const int value : {dialog.x, dialog.y, dialog.cx, dialog.cy})
        out.word(static_cast<WORD>(value));
    out.word(0);  // no menu
    out.word(0);  // the dialog class
    out.text(dialog.caption);
    out.word(static_cast<WORD>(dialog.point_size));
    out.word(FW_NORMAL);
    // The low byte is the italic flag and the high byte the character set, two separate byte
    // fields in memory.
    out.word(MAKEWORD(FALSE, DEFAULT_CHARSET));  // italic, character set
    out.text(dialog.font);

    for (const auto& control : dialog.controls) {
        // Each record must start on a DWORD boundary, and the texts before it vary in length. With
        // caption "Hi" and font "Arial" the header takes 27 words, so one zero word brings the
        // first control to word 28.
        out.align_dword();
        out.dword(0);  // help context
        out.dword(control_ex_style(control.style));
        out.dword(control_style(control));
        for (const int value : {control.x, control.y, control.cx, control.cy})
            out.word(static_cast<WORD>(value));
        out.dword(static_cast<DWORD>(control.id));
        write_class(out, control.kind);
        // An icon control names its image by resource number in the field where other controls
        // have their text.
        if (control.kind == res::ControlKind::Icon)
            out.ordinal(static_cast<WORD>(control.image));  // the icon resource
        else
            out.text(control.text);
        out.word(0);  // no creation data
    }
    return out.take();
}

}  // namespace tovan::kit
