// The process's stop requests, in one place: SIGINT, SIGTERM and SIGHUP on
// POSIX, and the console's Ctrl-C, Ctrl-Break, close, logoff and shutdown
// events on Windows, each asking to stop with the exit status that stands
// for it: 130 (SIGINT, Ctrl-C), 143 (SIGTERM, Ctrl-Break, shutdown) or 129
// (SIGHUP, the console closed, logoff).
// The program can ask too, from any thread. A request is seen three ways:
// requested() and status(), a waitable handle, and a callback.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace tovan {

inline constexpr int kStopHungUp = 129;
inline constexpr int kStopInterrupted = 130;
inline constexpr int kStopTerminated = 143;

// What a second request from the system does while a source listens.
enum class SecondStop {
    Repeats,  // it is taken like the first (a window asked again to close)
    Ends,     // it ends the program at once with its own status, once every
              // open serial line is put back (platform/open_lines.h)
};

class StopSource {
public:
    // Called once for each request, never inside a signal handler: on POSIX
    // on the source's own thread; on Windows on the thread that asked (the
    // console's own for its events).
    using Notify = std::function<void(int status)>;

    StopSource();
    // Gives the signals back their former handling, and returns once no
    // handler uses the source: a notify running on the source's thread or on
    // the console's has returned, and on Windows the console's thread that
    // made the last request has ended.
    ~StopSource();
    StopSource(const StopSource&) = delete;
    StopSource& operator=(const StopSource&) = delete;

    // Windows ends the process once the handler of a close, logoff or
    // shutdown event returns, and waits only so long for it. The handler
    // holds the system until the work is done, which the source's destruction
    // tells, and at most `limit_ms`; when the time runs out it calls `cut`
    // (on the console's thread, the source still alive) to say what is lost.
    // Set before listen(); POSIX has no such limit and ignores it.
    void hold_system_end(unsigned limit_ms, std::function<void()> cut);

    // Makes the waitable handle. 0, or -1 with last_error().
    [[nodiscard]] int open();
    // Opens the source when it is not, and takes the system's requests from
    // now on; one source in the process at a time. SIGHUP stays ignored when
    // the program was started so (nohup). `notify` may be empty. 0, or -1
    // with last_error(); the signals then keep their former handling.
    [[nodiscard]] int listen(SecondStop second, Notify notify);

    // Asks to stop. The first request's status stays. On POSIX only an
    // atomic exchange and a write(): a signal handler's call.
    void request(int status);
    bool requested() const { return status_.load() != 0; }
    // The first request's status; 0 before any.
    int status() const { return status_.load(); }

    // A descriptor (POSIX) that is readable, or a manual-reset event
    // (Windows) that is set, while a request waits to be taken; -1 or null
    // before open(). With a notify, the source takes each request itself.
    std::intptr_t wait_handle() const;
    // Takes the requests that wait: how many there were.
    unsigned take();

    int last_error() const { return error_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::atomic<int> status_{0};
    int error_ = 0;
};

}  // namespace tovan
