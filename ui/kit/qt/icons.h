// Icons of the resources, by number.
#pragma once
#include <QIcon>

namespace tovan::kit {

// The icon numbered `id`; a null icon for a number the resources lack.
QIcon load_icon(int id);

}  // namespace tovan::kit
