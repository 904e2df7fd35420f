// The serial line on Windows: CreateFileA for exclusive use, the driver's own
// time-outs record and line-settings record, and overlapped I/O, each call
// waited for together with the lines' stop (platform/line_stop.h), so that no
// call outlasts a stop request by more than the stop's grace. Every failure
// keeps GetLastError() taken right after the failing call.
#include "platform/serial_line.h"

#include "platform/line_stop.h"
#include "platform/line_stop_win32.h"
#include "platform/output_drain.h"

#include <algorithm>
#include <windows.h>

#include "platform/windows_text.h"

namespace tovan {
namespace {

// The most bytes one ReadFile call takes.
DWORD chunk(std::size_t count)
{
    return static_cast<DWORD>(std::min<std::size_t>(count, MAXDWORD));
}

// A write is handed to the driver in pieces of this size, and progress is a
// piece completing: a write completes once the driver has taken its bytes,
// which every driver does as the line drains (usbser.sys, FTDI's, Prolific's
// and CH340's among them), and a device that stops reading stops it. The
// output-queue count is no such measure for a write: drivers differ in what
// they count in it, and a port with no queue of its own (a pseudo-terminal
// behind Wine) always reads 0. The line's own speed does not bound how fast
// a device takes bytes (a device paced slower than the line, a pseudo-
// terminal at any speed), so the piece is small enough for a slow device:
// one that takes 2,400 baud clears it in 4.3 s, inside the stall limit, while
// at 115,200 baud a piece is 89 ms of the line's time, so the calls between
// pieces cost next to nothing.
constexpr DWORD kWritePiece = 1024;

}  // namespace

struct SerialLine::Impl {
    HANDLE handle = INVALID_HANDLE_VALUE;  // none while closed
    HANDLE done = nullptr;                 // the overlapped calls' event, while open
    bool null_handle = false;              // the last open gave a null handle
    bool stopped = false;                  // the last failure was the lines' stop
    // The handle took the time-outs record, so it is a serial port: only such
    // a handle ever gets a transfer written into it.
    bool serial_port = false;
    int error = 0;
    DCB settings{};  // as last read from the driver by get_settings
    // The line as the open found it, put back at close once set_settings has
    // changed it: drivers keep a port's settings from one open to the next.
    DCB found{};
    bool restore = false;

    bool open() const { return handle != INVALID_HANDLE_VALUE; }
    int fail(DWORD code)
    {
        error = static_cast<int>(code);
        stopped = false;
        return -1;
    }
    int fail_last() { return fail(::GetLastError()); }
    int fail_stopped()
    {
        fail(ERROR_OPERATION_ABORTED);
        stopped = true;
        return -1;
    }
    // Issues one overlapped read or write and waits for it and, when `limit`
    // is given, that many milliseconds; once the lines' stop is raised, for
    // the stop's grace at most. The limit or the grace cancels the call; the
    // limit fails it with `limit_code`. 0 with the bytes moved in `moved`, or
    // -1.
    template <typename Issue>
    int overlapped(Issue issue, DWORD& moved, DWORD limit = INFINITE, DWORD limit_code = 0);
    // 0 with the bytes still waiting to go out. With `heed_stop`, the lines'
    // stop fails it with ERROR_OPERATION_ABORTED.
    int queued_output(std::size_t& queued, int& code, bool heed_stop);
};

template <typename Issue>
int SerialLine::Impl::overlapped(Issue issue, DWORD& moved, DWORD limit, DWORD limit_code)
{
    moved = 0;
    OVERLAPPED call{};
    call.hEvent = done;
    if (!issue(&call) && ::GetLastError() != ERROR_IO_PENDING)
        return fail_last();
    const HANDLE events[] = {done, line_stop_event()};
    DWORD woke = ::WaitForMultipleObjects(2, events, FALSE, limit);
    if (woke == WAIT_OBJECT_0 + 1) {
        // The stop is taken between units: a piece of the unit under way, or
        // its reply, still has the grace to end by itself.
        const DWORD ended = ::WaitForSingleObject(done, static_cast<DWORD>(kStopGrace.count()));
        woke = ended == WAIT_TIMEOUT ? WAIT_OBJECT_0 + 1 : ended;
    }
    if (woke != WAIT_OBJECT_0) {
        // Cancelled, the call still ends through the event: wait for that,
        // so that no call is left writing into this frame's buffer.
        ::CancelIoEx(handle, &call);
        const bool finished = ::GetOverlappedResult(handle, &call, &moved, TRUE);
        if (woke == WAIT_OBJECT_0 + 1)
            return fail_stopped();
        if (woke == WAIT_TIMEOUT)
            return finished ? 0 : fail(limit_code);
        return fail_last();
    }
    if (!::GetOverlappedResult(handle, &call, &moved, FALSE)) {
        // The driver's time-outs end a call with STATUS_TIMEOUT, a success
        // status that Wine reports as a failure: either way a time-out, with
        // what had moved by then.
        if (call.Internal != STATUS_TIMEOUT)
            return fail_last();
        moved = static_cast<DWORD>(call.InternalHigh);
    }
    return 0;
}

int SerialLine::Impl::queued_output(std::size_t& queued, int& code, bool heed_stop)
{
    if (heed_stop && ::WaitForSingleObject(line_stop_event(), 0) == WAIT_OBJECT_0) {
        code = ERROR_OPERATION_ABORTED;
        return -1;
    }
    DWORD errors = 0;
    COMSTAT status{};
    if (!::ClearCommError(handle, &errors, &status)) {
        code = static_cast<int>(::GetLastError());
        return -1;
    }
    queued = status.cbOutQue;
    return 0;
}

SerialLine::SerialLine() : impl_(std::make_unique<Impl>()) {}

SerialLine::~SerialLine()
{
    close();
}

int SerialLine::open(const std::string& device_path)
{
    impl_->null_handle = false;
    if (impl_->open())
        return impl_->fail(ERROR_BUSY);
    std::string path;
    if (code_page_from_utf8(CP_ACP, device_path, path) != 0)
        return impl_->fail(ERROR_NO_UNICODE_TRANSLATION);
    const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        impl_->null_handle = handle == nullptr;
        return impl_->fail_last();
    }
    impl_->done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (impl_->done == nullptr) {
        const DWORD code = ::GetLastError();
        ::CloseHandle(handle);
        return impl_->fail(code);
    }
    impl_->handle = handle;
    impl_->serial_port = false;
    impl_->restore = false;
    return 0;
}

OpenFailure SerialLine::open_failure() const
{
    return impl_->null_handle ? OpenFailure::NullHandle : OpenFailure::InvalidHandle;
}

void SerialLine::purge()
{
    if (impl_->open())
        ::PurgeComm(impl_->handle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
}

int SerialLine::set_timeouts(const Timeouts& timeouts)
{
    if (!impl_->open())
        return impl_->fail(ERROR_INVALID_HANDLE);
    COMMTIMEOUTS record{};
    record.ReadIntervalTimeout = timeouts.read_interval;
    record.ReadTotalTimeoutMultiplier = timeouts.read_total_multiplier;
    record.ReadTotalTimeoutConstant = timeouts.read_total_constant;
    record.WriteTotalTimeoutMultiplier = timeouts.write_total_multiplier;
    record.WriteTotalTimeoutConstant = timeouts.write_total_constant;
    if (!::SetCommTimeouts(impl_->handle, &record))
        return impl_->fail_last();
    impl_->serial_port = true;
    return 0;
}

int SerialLine::get_settings(LineSettings& settings)
{
    if (!impl_->open())
        return impl_->fail(ERROR_INVALID_HANDLE);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(impl_->handle, &dcb))
        return impl_->fail_last();
    impl_->settings = dcb;
    settings.baud_rate = dcb.BaudRate;
    settings.byte_size = dcb.ByteSize;
    settings.parity = dcb.Parity;
    settings.stop_bits = dcb.StopBits;
    settings.binary = dcb.fBinary != 0;
    settings.parity_check = dcb.fParity != 0;
    settings.out_cts_flow = dcb.fOutxCtsFlow != 0;
    settings.out_dsr_flow = dcb.fOutxDsrFlow != 0;
    settings.dtr_control = static_cast<std::uint8_t>(dcb.fDtrControl);
    settings.rts_control = static_cast<std::uint8_t>(dcb.fRtsControl);
    return 0;
}

int SerialLine::set_settings(const LineSettings& settings)
{
    if (!impl_->open())
        return impl_->fail(ERROR_INVALID_HANDLE);
    if (!impl_->restore) {
        impl_->found.DCBlength = sizeof impl_->found;
        if (!::GetCommState(impl_->handle, &impl_->found))
            return impl_->fail_last();
    }
    // The eleven fields of the port's configuration, and off every field that
    // would change or hold back bytes: the driver keeps these from the last
    // program that set them, and with them on a transfer loses 0x00 (fNull),
    // 0x11 and 0x13 (XON/XOFF both ways), bytes while DSR is low, bytes
    // after a line error (replaced, or every read failing until the error is
    // cleared). Every other field stays as get_settings read it.
    DCB dcb = impl_->settings;
    dcb.DCBlength = sizeof dcb;
    dcb.BaudRate = settings.baud_rate;
    dcb.ByteSize = settings.byte_size;
    dcb.Parity = settings.parity;
    dcb.StopBits = settings.stop_bits;
    dcb.fBinary = settings.binary ? 1 : 0;
    dcb.fParity = settings.parity_check ? 1 : 0;
    dcb.fOutxCtsFlow = settings.out_cts_flow ? 1 : 0;
    dcb.fOutxDsrFlow = settings.out_dsr_flow ? 1 : 0;
    dcb.fDtrControl = settings.dtr_control;
    dcb.fRtsControl = settings.rts_control;
    dcb.fOutX = 0;
    dcb.fInX = 0;
    dcb.fNull = 0;
    dcb.fErrorChar = 0;
    dcb.fAbortOnError = 0;
    dcb.fDsrSensitivity = 0;
    if (!::SetCommState(impl_->handle, &dcb))
        return impl_->fail_last();
    impl_->settings = dcb;
    impl_->restore = true;
    // A line error left pending from before would still fail the next read.
    DWORD errors = 0;
    ::ClearCommError(impl_->handle, &errors, nullptr);
    return 0;
}

int SerialLine::read(std::uint8_t* buffer, std::size_t count, std::size_t& got)
{
    got = 0;
    if (!impl_->open())
        return impl_->fail(ERROR_INVALID_HANDLE);
    // One call: the driver's time-outs end it, and a time-out is no failure.
    DWORD n = 0;
    const HANDLE handle = impl_->handle;
    if (impl_->overlapped([&](OVERLAPPED* call) { return ::ReadFile(handle, buffer, chunk(count), nullptr, call); },
                          n) != 0)
        return -1;
    got = n;
    return 0;
}

int SerialLine::waiting(std::size_t& count)
{
    count = 0;
    if (!impl_->open())
        return impl_->fail(ERROR_INVALID_HANDLE);
    DWORD errors = 0;
    COMSTAT status{};
    if (!::ClearCommError(impl_->handle, &errors, &status))
        return impl_->fail_last();
    count = status.cbInQue;
    return 0;
}

int SerialLine::write(const std::uint8_t* buffer, std::size_t count)
{
    if (!impl_->open() || !impl_->serial_port)
        return impl_->fail(ERROR_INVALID_HANDLE);
    const HANDLE handle = impl_->handle;
    const DWORD stall_ms = static_cast<DWORD>(write_stall_limit_.count());
    std::size_t done = 0;
    while (done < count) {
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(count - done, kWritePiece));
        DWORD n = 0;
        if (impl_->overlapped(
                [&](OVERLAPPED* call) { return ::WriteFile(handle, buffer + done, asked, nullptr, call); }, n,
                stall_ms, ERROR_TIMEOUT) != 0)
            return -1;
        // A piece ends short when the record's write time-out ends it: not
        // every byte went out, so the write has failed.
        if (n < asked)
            return impl_->fail(ERROR_TIMEOUT);
        done += n;
    }
    return 0;
}

int SerialLine::drain()
{
    if (!impl_->open())
        return impl_->fail(ERROR_INVALID_HANDLE);
    if (!impl_->serial_port)
        return 0;
    // The driver's output queue, asked in small steps: FlushFileBuffers would
    // wait for it as long as the driver holds it, past a stall and a stop.
    // Once the lines stop, the unit's last bytes still go out while the
    // queue shrinks within the stop's grace.
    const auto queued = [this](bool heed_stop) -> QueuedOutput {
        return [this, heed_stop](std::size_t& left, int& error) { return impl_->queued_output(left, error, heed_stop); };
    };
    int code = 0;
    if (wait_for_empty_output(queued(true), write_stall_limit_, ERROR_TIMEOUT, code) == 0)
        return 0;
    if (code == ERROR_OPERATION_ABORTED &&
        wait_for_empty_output(queued(false), kStopGrace, ERROR_OPERATION_ABORTED, code) == 0)
        return 0;
    return code == ERROR_OPERATION_ABORTED ? impl_->fail_stopped() : impl_->fail(static_cast<DWORD>(code));
}

void SerialLine::close()
{
    if (impl_->open()) {
        if (impl_->restore)
            ::SetCommState(impl_->handle, &impl_->found);  // nothing to report at close
        ::CloseHandle(impl_->handle);
        ::CloseHandle(impl_->done);
        impl_->handle = INVALID_HANDLE_VALUE;
        impl_->done = nullptr;
        impl_->serial_port = false;
    }
}

bool SerialLine::is_open() const
{
    return impl_->open();
}

std::intptr_t SerialLine::native_handle() const
{
    return reinterpret_cast<std::intptr_t>(impl_->handle);
}

int SerialLine::last_error() const
{
    return impl_->error;
}

bool SerialLine::stopped() const
{
    return impl_->stopped;
}

}  // namespace tovan
