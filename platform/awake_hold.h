// Keeps the computer from sleeping while work runs that no user activity
// shows: a download, a station waiting for devices (plugging one in is no
// user activity). On Windows the system, and where asked the display, stay
// on until the hold goes; elsewhere the system's own settings rule.
#pragma once

namespace tovan {

enum class AwakeNeed { System, SystemAndDisplay };

// A hold belongs to the thread that makes it: the system keeps a request
// per thread, so a hold is made and let go on one thread, which lives as
// long as the hold. Holds on one thread nest.
class AwakeHold {
public:
    explicit AwakeHold(AwakeNeed need);
    ~AwakeHold();
    AwakeHold(const AwakeHold&) = delete;
    AwakeHold& operator=(const AwakeHold&) = delete;

private:
    AwakeNeed need_;
};

}  // namespace tovan
