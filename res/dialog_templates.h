// The dialog templates of Tovan, as data. Controls are listed in template
// order, which is also the tab order.
#pragma once
#include "res/dialog_template.h"
#include "res/texts.h"

namespace tovan::res {

// The letters are full-width: the font is asked for by this exact name.
inline constexpr char kDialogFont[] = "ＭＳ Ｐゴシック";
inline constexpr int kAppIcon = 128;

// Control numbers.
inline constexpr int kIdOk = 1;
// 1 and 2 are IDOK and IDCANCEL of Windows, which its dialogs also send for Enter and Esc. The
// main dialog gives 2 to its exit button.
inline constexpr int kIdCancel = 2;
inline constexpr int kIdVersionButton = 1000;
inline constexpr int kIdPortButton = 1001;
inline constexpr int kIdStartButton = 1002;
inline constexpr int kIdFileButton = 1003;
inline constexpr int kIdPortList = 1006;
inline constexpr int kIdProgressBar = 1013;
inline constexpr int kIdFileBox = 1022;
inline constexpr int kIdPortBox = 1023;

using K = ControlKind;

// The tab order runs file, start, exit, version, then port once it is enabled; the two boxes lack
// kTabStop and are passed over. The port label starts at 35 and is 53 wide, so it ends at 88,
// where its box begins.
inline constexpr ControlTemplate kMainControls[] = {
    {kIdFileButton, K::PushButton, text::kFileButton, 59, 107, 42, 19, kTabStop | kGroup | kTransparent},
    {kIdStartButton, K::PushButton, text::kStartButton, 113, 107, 42, 19, kTabStop | kTransparent},
    {kIdCancel, K::PushButton, text::kExitButton, 164, 107, 42, 19, kTabStop | kTransparent},
    {kIdVersionButton, K::PushButton, text::kVersionButton, 164, 7, 42, 14, kTabStop | kGroup | kTransparent},
    {kIdFileBox, K::Edit, "", 88, 82, 112, 12, kReadOnly | kGroup | kStaticEdge},
    {kIdPortButton, K::PushButton, text::kPortButton, 7, 107, 42, 19, kTabStop | kDisabled | kTransparent},
    {kNoId, K::StaticLeft, text::kFileLabel, 35, 84, 45, 8, kGroup},
    {kNoId, K::StaticLeft, text::kPortLabel, 35, 65, 53, 7, kGroup | kTransparent},
    {kIdPortBox, K::Edit, "", 88, 62, 112, 12, kReadOnly | kGroup | kStaticEdge | kTransparent},
    {kNoId, K::StaticLeft, text::kMainTitle, 25, 30, 92, 8, kGroup | kTransparent},
};
// The exit button ends at 164 + 42 = 206 of 213 and at 107 + 19 = 126 of 133: a margin of 7 units
// both ways.
inline constexpr DialogTemplate kMainDialog{
    102, text::kMainCaption, 0, 0, 213, 133, kCaption | kSysMenu | kModalFrame | kAppWindow,
    kDialogFont, 9, kMainControls};

// The icon's row alone fills the last field, `image`. The title holds a plain "&", so it needs
// kNoPrefix to show it.
inline constexpr ControlTemplate kAboutControls[] = {
    {kNoId, K::Icon, "", 11, 17, 20, 20, 0, kAppIcon},
    {kNoId, K::StaticLeft, text::kAboutTitle, 40, 10, 134, 8, kNoPrefix},
    {kNoId, K::StaticLeft, text::kAboutVersion, 40, 25, 119, 8, 0},
    {kIdOk, K::DefPushButton, text::kOk, 178, 7, 32, 14, kTabStop | kGroup},
};
inline constexpr DialogTemplate kAboutDialog{
    100, text::kAboutCaption, 0, 0, 217, 55, kCaption | kSysMenu | kModalFrame,
    kDialogFont, 9, kAboutControls};

// In a Windows template the height of a drop-down box includes its open list: 27 + 59 = 86 reaches
// past the buttons at 72, but the closed field does not.
inline constexpr ControlTemplate kPortControls[] = {
    {kIdOk, K::DefPushButton, text::kOk, 31, 72, 50, 14, kTabStop},
    {kIdCancel, K::PushButton, text::kCancel, 91, 72, 50, 14, kTabStop},
    {kIdPortList, K::ComboDropDown, "", 83, 27, 59, 59, kTabStop | kVScroll},
    {kNoId, K::StaticLeft, text::kPortListLabel, 28, 27, 45, 20, kGroup},
};
inline constexpr DialogTemplate kPortDialog{
    131, text::kPortDialogCaption, 0, 0, 163, 93, kCaption | kSysMenu | kModalFrame,
    kDialogFont, 9, kPortControls};

// No button here: the bar is the only control.
inline constexpr ControlTemplate kProgressControls[] = {
    {kIdProgressBar, K::ProgressBar, text::kProgressBarText, 15, 16, 115, 13, kBorder | kGroup},
};
inline constexpr DialogTemplate kProgressDialog{
    134, text::kProgressCaption, 0, 0, 146, 45, kCaption | kSysMenu | kModalFrame,
    kDialogFont, 9, kProgressControls};

inline constexpr ControlTemplate kVersionControls[] = {
    {kIdOk, K::DefPushButton, text::kOk, 149, 19, 31, 14, kTabStop | kGroup},
    {kNoId, K::StaticLeft, text::kVersionLine, 13, 30, 123, 8, 0},
    {kNoId, K::StaticLeft, text::kVersionModels, 13, 15, 123, 8, 0},
};
inline constexpr DialogTemplate kVersionDialog{
    140, text::kVersionCaption, 0, 0, 187, 53, kCaption | kSysMenu | kModalFrame,
    kDialogFont, 9, kVersionControls};

// A line of the dialog font is 8 units high, so the three lines of the text need 24 of the 30
// units.
inline constexpr ControlTemplate kSuccessControls[] = {
    {kIdOk, K::DefPushButton, text::kOk, 69, 59, 50, 14, kTabStop | kGroup},
    {kNoId, K::StaticCentre, text::kCompletionText, 7, 18, 173, 30, 0},
};
inline constexpr DialogTemplate kSuccessDialog{
    141, text::kCompletionCaption, 0, 0, 187, 89, kCaption | kSysMenu | kModalFrame,
    kDialogFont, 9, kSuccessControls};

}  // namespace tovan::res
