#include "ui/kit/qt/window_flags.h"

#include "res/dialog_template.h"

namespace tovan::kit {

Qt::WindowFlags window_flags(unsigned style)
{
    // Customised: only the hints named here, not the toolkit's defaults
    // (which add minimise and maximise boxes).
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (style & res::kCaption)
        flags |= Qt::WindowTitleHint;
    if (style & res::kSysMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & res::kResizable)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

}  // namespace tovan::kit
