// SIGINT, SIGTERM and SIGHUP caught into a pipe (POSIX), for a program that
// must finish what it is doing before it stops: the handler only writes the
// signal's number, and the program reads the pipe where acting on it is safe.
// SIGHUP stays ignored when the program was started so (nohup).
#pragma once

namespace tovan {

class SignalPipe {
public:
    // The exit status for a signal, when a second signal is to end the
    // program at once from the handler. Before it ends, the handler puts back
    // every serial line still open (platform/open_lines.h).
    using ExitStatusFor = int (*)(int signal_number);

    explicit SignalPipe(ExitStatusFor second_ends_with = nullptr);
    // Gives the signals back their former handling and closes the pipe.
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    // The non-blocking read end, one byte per signal (its number); -1 when no
    // pipe could be made, and the signals then keep their former handling.
    int read_end() const { return pipe_[0]; }
    // Writes a zero byte, which no signal writes, to wake a reader.
    void wake() const;

private:
    int pipe_[2] = {-1, -1};
};

}  // namespace tovan
