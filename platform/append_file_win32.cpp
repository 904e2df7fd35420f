// Appending on Windows: a handle with append access only writes at the end of
// the file, even with other programs appending; FlushFileBuffers then puts it
// on the disk.
#include "platform/append_file.h"

#include <windows.h>

#include "platform/windows_text.h"

namespace tovan {

struct AppendFile::Impl {
    HANDLE handle = INVALID_HANDLE_VALUE;
    int error = 0;

    int fail(DWORD code)
    {
        error = static_cast<int>(code);
        return -1;
    }
};

AppendFile::AppendFile() : impl_(std::make_unique<Impl>()) {}

AppendFile::~AppendFile()
{
    if (impl_->handle != INVALID_HANDLE_VALUE)
        ::CloseHandle(impl_->handle);
}

int AppendFile::open(const std::string& path)
{
    std::wstring wide;
    if (wide_from_utf8(path, wide) != 0)
        return impl_->fail(ERROR_INVALID_NAME);
    const HANDLE handle = ::CreateFileW(wide.c_str(), FILE_READ_DATA | FILE_APPEND_DATA | SYNCHRONIZE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return impl_->fail(::GetLastError());
    impl_->handle = handle;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle, &size))
        return impl_->fail(::GetLastError());
    length_at_open_ = static_cast<std::uint64_t>(size.QuadPart);
    char last = '\n';
    if (size.QuadPart > 0) {
        OVERLAPPED at{};
        const std::uint64_t offset = length_at_open_ - 1;
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        if (!::ReadFile(handle, &last, 1, &got, &at) || got != 1)
            return impl_->fail(::GetLastError());
    }
    ended_whole_ = last == '\n';
    return 0;
}

int AppendFile::append(const std::string& text)
{
    for (std::size_t done = 0; done < text.size();) {
        DWORD written = 0;
        if (!::WriteFile(impl_->handle, text.data() + done, static_cast<DWORD>(text.size() - done), &written,
                         nullptr))
            return impl_->fail(::GetLastError());
        done += written;
    }
    if (!::FlushFileBuffers(impl_->handle))
        return impl_->fail(::GetLastError());
    return 0;
}

int AppendFile::last_error() const
{
    return impl_->error;
}

}  // namespace tovan
