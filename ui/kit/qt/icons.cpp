/*
 * Builds the application's icon from an XPM image compiled into the program.
 */
#include "ui/kit/qt/icons.h"

#include <QPixmap>

#include "res/dialog_templates.h"
#include "res/tovan_icon.xpm"

namespace tovan::kit {

QIcon load_icon(int id)
{
    if (id != res::kAppIcon)
        return {};
    return QIcon(QPixmap(tovan_icon_xpm));
}

}  // namespace tovan::kit
