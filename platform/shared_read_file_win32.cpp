// A file read on Windows: opened for reading and shared with readers,
// writers and deleters, so that a station appending to it is never refused.
#include "platform/shared_read_file.h"

#include <windows.h>

#include "platform/windows_text.h"

namespace tovan {

struct SharedReadFile::Impl {
    HANDLE handle = INVALID_HANDLE_VALUE;
    int error = 0;

    int fail(DWORD code)
    {
        // The DWORD is kept as an int; classify_error and error_description cast it back before
        // use.
        error = static_cast<int>(code);
        return -1;
    }
};

SharedReadFile::SharedReadFile() : impl_(std::make_unique<Impl>()) {}

SharedReadFile::~SharedReadFile()
{
    if (impl_->handle != INVALID_HANDLE_VALUE)
        ::CloseHandle(impl_->handle);
}

int SharedReadFile::open(const std::string& path)
{
    std::wstring wide;
    // A path that does not convert fails here with a code of its own, before the system is asked
    // for any file.
    if (wide_from_utf8(path, wide) != 0)
        return impl_->fail(ERROR_NO_UNICODE_TRANSLATION);
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const HANDLE handle =
        ::CreateFileW(wide.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return impl_->fail(::GetLastError());
    impl_->handle = handle;
    return 0;
}

int SharedReadFile::read(char* data, std::size_t size, std::size_t& got)
{
    got = 0;
    DWORD read = 0;
    // ReadFile takes a 32-bit count, so a larger size is cut to 1 GiB. A plain cast would turn a
    // request for 4 GiB into 0 bytes, and the empty result would look like the end of the file.
    const DWORD ask = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    if (!::ReadFile(impl_->handle, data, ask, &read, nullptr))
        return impl_->fail(::GetLastError());
    // At the end of the file ReadFile succeeds with a count of 0.
    got = read;
    return 0;
}

int SharedReadFile::last_error() const
{
    return impl_->error;
}

}  // namespace tovan
