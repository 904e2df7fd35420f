// The form of a dialog template: the window and its controls, each control
// addressed by its number, with positions and sizes in dialog units.
#pragma once
#include <span>

namespace tovan::res {

// A control without a number of its own (static texts, the icon).
inline constexpr int kNoId = -1;

enum class ControlKind {
    PushButton,
    DefPushButton,  // the dialog's default push button
    Edit,
    StaticLeft,     // plain text, left-aligned, wrapping at word breaks
    StaticCentre,   // plain text, each line centred
    Icon,           // shows the icon numbered by `image`
    ComboDropDown,  // a list with an edit field: any text can be typed
    ProgressBar,
};

// Control styles, combined as bits.
enum ControlStyle : unsigned {
    kTabStop = 1u << 0,
    kGroup = 1u << 1,        // starts a group of controls
    kDisabled = 1u << 2,
    kReadOnly = 1u << 3,
    kStaticEdge = 1u << 4,
    kTransparent = 1u << 5,  // painted after its siblings; no look of its own
    kNoPrefix = 1u << 6,     // "&" is shown, never taken as a mnemonic marker
    kBorder = 1u << 7,
    kVScroll = 1u << 8,
};

// Window styles, combined as bits.
enum WindowStyle : unsigned {
    kCaption = 1u << 0,
    kSysMenu = 1u << 1,     // a system menu with its close box
    kModalFrame = 1u << 2,
    kAppWindow = 1u << 3,   // shown on the taskbar
    kResizable = 1u << 4,   // a sizing frame and a maximise box; never smaller than the template
};

struct ControlTemplate {
    int id = kNoId;
    ControlKind kind = ControlKind::StaticLeft;
    const char* text = "";
    int x = 0, y = 0, cx = 0, cy = 0;
    unsigned style = 0;
    int image = 0;  // Icon: the icon's number
};

struct DialogTemplate {
    int id = 0;
    const char* caption = "";
    int x = 0, y = 0, cx = 0, cy = 0;  // the client area
    unsigned style = 0;
    const char* font = "";
    int point_size = 9;
    std::span<const ControlTemplate> controls;
};

}  // namespace tovan::res
