// The completion box (template 141), the version box (140) and the about box
// (100): they show their templates' texts and close with OK.
#pragma once
#include "ui/kit/dialog.h"

namespace tovan::ui {

class CSuccessDlg : public kit::Dialog {
public:
    explicit CSuccessDlg(kit::Dialog* owner = nullptr);
};

class CVersionDlg : public kit::Dialog {
public:
    explicit CVersionDlg(kit::Dialog* owner = nullptr);
};

class CAboutDlg : public kit::Dialog {
public:
    CAboutDlg();
};

}  // namespace tovan::ui
