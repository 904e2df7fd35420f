// What the Qt-only desktop tests add to the scenarios' fixture: the widgets
// behind the driver's windows.
#pragma once
#include <QApplication>
#include <QTest>
#include <QWidget>

#include "tests/ui/desktop_fixture.h"

namespace tovan::test {

using UiTest = DesktopTest;

inline QWidget* widget(Window window) { return static_cast<QWidget*>(window.native()); }

}  // namespace tovan::test
