// The serial line on Windows: CreateFileA for exclusive use, the driver's own
// time-outs record and line-settings record, synchronous ReadFile/WriteFile.
// Every failure keeps GetLastError() taken right after the failing call.
#include "platform/serial_line.h"

#include "platform/port_name.h"
#include "res/texts.h"

#include <algorithm>
#include <windows.h>

#include "platform/windows_text.h"

namespace tovan {
namespace {

// The most bytes one ReadFile or WriteFile call takes.
DWORD chunk(std::size_t count)
{
    return static_cast<DWORD>(std::min<std::size_t>(count, MAXDWORD));
}

}  // namespace

struct SerialLine::Impl {
    HANDLE handle = INVALID_HANDLE_VALUE;  // none while closed
    bool null_handle = false;              // the last open gave a null handle
    // The handle took the time-outs record, so it is a serial port: only such
    // a handle ever gets a transfer written into it.
    bool serial_port = false;
    int error = 0;
    DCB settings{};  // as last read from the driver by get_settings

    bool open() const { return handle != INVALID_HANDLE_VALUE; }
    int fail(DWORD code)
    {
        error = static_cast<int>(code);
        return -1;
    }
    int fail_last() { return fail(::GetLastError()); }
};

// Only "COM1" to "COM9" are found by the bare name; every "COMn" goes through
// the device namespace so that "COM10" and up open as well.
SerialLine::SerialLine() : impl_(std::make_unique<Impl>()) {}

SerialLine::~SerialLine()
{
    close();
}

int SerialLine::open(const std::string& port_name)
{
    impl_->null_handle = false;
    if (impl_->open())
        return impl_->fail(ERROR_BUSY);
    std::string path;
    if (code_page_from_utf8(CP_ACP, device_path_for(port_name), path) != 0)
        return impl_->fail(ERROR_NO_UNICODE_TRANSLATION);
    const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        impl_->null_handle = handle == nullptr;
        return impl_->fail_last();
    }
    impl_->handle = handle;
    impl_->serial_port = false;
    return 0;
}

const char* SerialLine::open_failure_format() const
{
    return impl_->null_handle ? text::kOpenNullHandle : text::kOpenInvalidHandle;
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
    // The eleven fields of the port's configuration; every other field stays
    // as get_settings read it from the driver.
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
    if (!::SetCommState(impl_->handle, &dcb))
        return impl_->fail_last();
    impl_->settings = dcb;
    return 0;
}

int SerialLine::read(std::uint8_t* buffer, std::size_t count, std::size_t& got)
{
    got = 0;
    if (!impl_->open())
        return impl_->fail(ERROR_INVALID_HANDLE);
    // One call: the driver's time-outs end it, and a time-out is no failure.
    DWORD n = 0;
    if (!::ReadFile(impl_->handle, buffer, chunk(count), &n, nullptr))
        return impl_->fail_last();
    got = n;
    return 0;
}

int SerialLine::write(const std::uint8_t* buffer, std::size_t count)
{
    if (!impl_->open() || !impl_->serial_port)
        return impl_->fail(ERROR_INVALID_HANDLE);
    std::size_t done = 0;
    while (done < count) {
        const DWORD asked = chunk(count - done);
        DWORD n = 0;
        if (!::WriteFile(impl_->handle, buffer + done, asked, &n, nullptr))
            return impl_->fail_last();
        // WriteFile succeeds with a short count when the write time-out ends
        // it: not every byte went out, so the write has failed.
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
    // On a serial port this returns once the driver has transmitted its
    // output buffer.
    if (!::FlushFileBuffers(impl_->handle))
        return impl_->fail_last();
    return 0;
}

void SerialLine::close()
{
    if (impl_->open()) {
        ::CloseHandle(impl_->handle);
        impl_->handle = INVALID_HANDLE_VALUE;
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

}  // namespace tovan
