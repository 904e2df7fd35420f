/*
 * Forks and execs a program whose stdout comes back through a pipe. Call start first, read lines
 * until the end, then wait. Reaping clears pid_, which keeps signal and the destructor from
 * touching a reaped child.
 */
#include "bench/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovan::bench {

ChildProcess::~ChildProcess()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        wait();
    }
    if (out_)
        std::fclose(out_);
}

int ChildProcess::start(const std::vector<std::string>& argv)
{
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        return -1;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0)
        return -1;
    if (pid_ == 0) {
        ::dup2(pipe_fds[1], STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    out_ = ::fdopen(pipe_fds[0], "r");
    return out_ ? 0 : -1;
}

bool ChildProcess::read_line(std::string& line)
{
    line.clear();
    for (int c; (c = std::fgetc(out_)) != EOF;) {
        if (c == '\n')
            return true;
        line += static_cast<char>(c);
    }
    // Text left without a line break at the end still counts as a last line.
    return !line.empty();
}

void ChildProcess::signal(int number)
{
    if (pid_ > 0)
        ::kill(pid_, number);
}

int ChildProcess::wait(long& max_rss_kib)
{
    int status = 0;
    rusage usage{};
    if (pid_ <= 0 || ::wait4(pid_, &status, 0, &usage) < 0)
        return -1;
    // The system may reuse a reaped pid, so forget it before anything can signal it.
    pid_ = -1;
    max_rss_kib = usage.ru_maxrss;
    // A child killed by SIGKILL, signal 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int ChildProcess::wait()
{
    long ignored = 0;
    return wait(ignored);
}

}  // namespace tovan::bench
