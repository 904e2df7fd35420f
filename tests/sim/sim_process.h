// tovan-sim run as a child process, the way scripts run it.
#pragma once
#include <string>
#include <vector>

#include "tests/sim/host.h"
#include "tests/support/child_process.h"

namespace tovan::sim::test {

// tovan-sim with these arguments; its narration goes to `stderr_path` if given.
class SimProcess : public tovan::test::ChildProcess {
public:
    explicit SimProcess(std::vector<std::string> args, const std::string& stderr_path = {})
        : ChildProcess(with_program(std::move(args)), stderr_path)
    {
    }

    // The first line of its stdout: the slave's path.
    std::string first_line()
    {
        std::string line;
        return read_line(line, kGuardMs) ? line : std::string();
    }

private:
    static std::vector<std::string> with_program(std::vector<std::string> args)
    {
        args.insert(args.begin(), TOVAN_SIM_EXE);
        return args;
    }
};

}  // namespace tovan::sim::test
