// Openbox, a desktop's reparenting window manager, run as a child process on
// the X server of $DISPLAY for the life of the object: it is started with the
// tests' own configuration (its own theme and frames), awaited until it
// manages the screen, and at the end stopped and awaited until the screen is
// free for the next one.
#pragma once
#include <optional>
#include <string>

#include "tests/support/child_process.h"

namespace tovan::test {

class OpenboxSession {
public:
    explicit OpenboxSession(const std::string& stderr_path);
    ~OpenboxSession();
    OpenboxSession(const OpenboxSession&) = delete;
    OpenboxSession& operator=(const OpenboxSession&) = delete;

    // Whether it started, on a screen no other window manager held, and came
    // to manage it within the guard time.
    bool managing() const { return managing_; }

private:
    std::optional<ChildProcess> process_;
    bool managing_ = false;
};

}  // namespace tovan::test
