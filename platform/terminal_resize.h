// Word that the terminal's size changed, so that a view drawn to fit it is
// drawn again. On POSIX the word is SIGWINCH, whose handler only writes a
// byte into a pipe; a thread of the watch's own reads it and calls back,
// where taking a lock is safe. A Windows console sends a program no signal:
// there the watch does nothing, and the view reads the console window's size
// at each redraw.
#pragma once
#include <functional>
#include <memory>

namespace tovan {

class ResizeWatch {
public:
    // Calls `resized` after each change of the terminal's size, on the
    // watch's own thread, until the watch goes. One watch in the process
    // listens at a time; one made meanwhile stays deaf.
    explicit ResizeWatch(std::function<void()> resized);
    // Gives the signal back its former handling, and returns once `resized`
    // no longer runs and no handler uses the watch's pipe.
    ~ResizeWatch();
    ResizeWatch(const ResizeWatch&) = delete;
    ResizeWatch& operator=(const ResizeWatch&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tovan
