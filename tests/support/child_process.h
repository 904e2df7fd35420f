// A program run as a child process, the way scripts run it: its stdout read
// line by line through a pipe, its stderr kept in a file, signals sent to it,
// and its exit awaited under a guard. It starts with the default action for
// every signal a test sends or provokes, whatever the test runner ignores.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tovan::test {

// A guard against a test hanging on a broken program; never a speed requirement.
inline constexpr int kChildGuardMs = 30000;

// The arguments that run `args` with its standard input, output and error
// closed, as a service manager or a cron job may start a program.
inline std::vector<std::string> with_standard_streams_closed(std::vector<std::string> args)
{
    args.insert(args.begin(), {"/bin/sh", "-c", "exec \"$@\" <&- >&- 2>&-", "sh"});
    return args;
}

class ChildProcess {
public:
    // Runs args[0] with the rest as its arguments; its stderr goes to
    // `stderr_path` when one is given.
    explicit ChildProcess(std::vector<std::string> args, const std::string& stderr_path = {})
    {
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (!stderr_path.empty())
            posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults, none;
        sigemptyset(&defaults);
        for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
            sigaddset(&defaults, number);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        stdout_ = out[0];
    }
    ~ChildProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        close_stdout();
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // The next line of its stdout, without the newline; false at its end or
    // when none comes within the guard time.
    bool read_line(std::string& line, int guard_ms = kChildGuardMs)
    {
        for (;;) {
            const std::size_t nl = pending_.find('\n');
            if (nl != std::string::npos) {
                line = pending_.substr(0, nl);
                pending_.erase(0, nl + 1);
                return true;
            }
            pollfd p{stdout_, POLLIN, 0};
            char buffer[4096];
            ssize_t n = 0;
            if (stdout_ < 0 || ::poll(&p, 1, guard_ms) != 1 || (n = ::read(stdout_, buffer, sizeof buffer)) <= 0)
                return false;
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // Closes the reading end of its stdout, as a reader that has gone away.
    void close_stdout()
    {
        if (stdout_ >= 0)
            ::close(stdout_);
        stdout_ = -1;
    }

    int signal(int number) const { return ::kill(pid_, number); }

    // Its exit status; -1 when a signal ended it or it did not end within the
    // guard time (it is killed then).
    int wait(int guard_ms = kChildGuardMs)
    {
        const pid_t pid = pid_;
        if (pid <= 0)
            return -1;
        pid_ = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(guard_ms);
        int status = 0;
        pid_t done = 0;
        while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return -1;
        }
        return done == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int stdout_ = -1;
    std::string pending_;
};

}  // namespace tovan::test
