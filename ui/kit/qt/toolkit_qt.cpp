#include "ui/kit/toolkit.h"

#include <QApplication>

namespace tovan::kit {

struct Toolkit::State {
    int argc;
    char** argv;
    QApplication application{argc, argv};
};

Toolkit::Toolkit(int argc, char** argv) : state_(new State{argc > 0 ? 1 : 0, argv}) {}

Toolkit::~Toolkit() = default;

}  // namespace tovan::kit
