// The window system, set up for the program's life: the toolkit's
// application object with the Qt backend, the common controls with Win32.
#pragma once
#include <memory>

namespace tovan::kit {

class Toolkit {
public:
    // Only the program's name of the command line reaches the toolkit.
    Toolkit(int argc, char** argv);
    ~Toolkit();
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tovan::kit
