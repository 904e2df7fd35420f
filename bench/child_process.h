// A program started for a measurement: its stdout read line by line, its
// peak memory taken from wait4 when it ends.
#pragma once
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tovan::bench {

class ChildProcess {
public:
    ~ChildProcess();
    // Starts `argv` with stdout on a pipe and stderr discarded. 0 or -1.
    int start(const std::vector<std::string>& argv);
    // The next line of stdout without its line break; false at the end.
    bool read_line(std::string& line);
    void signal(int number);
    // Waits for the end: the exit status (128 + signal when killed) and the
    // peak resident memory in KiB.
    int wait(long& max_rss_kib);
    int wait();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::FILE* out_ = nullptr;
};

}  // namespace tovan::bench
