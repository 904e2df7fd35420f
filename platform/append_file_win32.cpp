// Appending on Windows: every write is given the end of the file as its place
// (both offset halves 0xFFFFFFFF), even with other programs appending;
// FlushFileBuffers then puts it on the disk. The handle may write data as
// well as append it, so that a failed append can be cut off again.
// LockFileEx over the whole file is the lock that programs appending to the
// same log take turns under.
#include "platform/append_file.h"

#include <windows.h>

#include "platform/windows_text.h"

namespace tovan {
namespace {

// The whole file, as far as a lock can reach.
constexpr DWORD kWholeLow = MAXDWORD, kWholeHigh = MAXDWORD;
// The offset that places a write at the end of the file.
constexpr DWORD kEndOfFile = MAXDWORD;

}  // namespace

struct AppendFile::Impl {
    std::wstring path;
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool regular = false;
    int error = 0;

    int fail(DWORD code)
    {
        error = static_cast<int>(code);
        return -1;
    }

    // Opens the path in place of the file open now. 0, or -1 with the reason.
    int open_path()
    {
        const HANDLE opened = ::CreateFileW(path.c_str(),
                                            FILE_READ_DATA | FILE_WRITE_DATA | FILE_APPEND_DATA | SYNCHRONIZE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (opened == INVALID_HANDLE_VALUE)
            return fail(::GetLastError());
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
        handle = opened;
        regular = ::GetFileType(opened) == FILE_TYPE_DISK;
        return 0;
    }

    // Whether the open file is the one at `other`: the same volume and file
    // index; with `linked`, also still linked. (Without FILE_SHARE_DELETE no
    // other program can delete or rename it while it is open; this still
    // holds when the file system lets one.)
    bool is_at(const std::wstring& other, bool linked) const
    {
        BY_HANDLE_FILE_INFORMATION open_file{}, named{};
        if (handle == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(handle, &open_file) ||
            (linked && open_file.nNumberOfLinks == 0))
            return false;
        const HANDLE probe = ::CreateFileW(other.c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (probe == INVALID_HANDLE_VALUE)
            return false;
        const BOOL known = ::GetFileInformationByHandle(probe, &named);
        ::CloseHandle(probe);
        return known && named.dwVolumeSerialNumber == open_file.dwVolumeSerialNumber &&
               named.nFileIndexHigh == open_file.nFileIndexHigh && named.nFileIndexLow == open_file.nFileIndexLow;
    }

    // Writes all of `text` at the end and flushes it. 0, or -1 with the reason.
    int write_all(const std::string& text)
    {
        for (std::size_t done = 0; done < text.size();) {
            OVERLAPPED at_end{};
            at_end.Offset = at_end.OffsetHigh = kEndOfFile;
            DWORD written = 0;
            if (!::WriteFile(handle, text.data() + done, static_cast<DWORD>(text.size() - done), &written, &at_end))
                return fail(::GetLastError());
            done += written;
        }
        if (!::FlushFileBuffers(handle))
            return fail(::GetLastError());
        return 0;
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
    if (wide_from_utf8(path, impl_->path) != 0)
        return impl_->fail(ERROR_INVALID_NAME);
    return impl_->open_path();
}

int AppendFile::lock(bool& reopened)
{
    reopened = !impl_->is_at(impl_->path, true);
    if (reopened && impl_->open_path() != 0)
        return -1;
    // The handle is synchronous: LockFileEx returns once the lock is held.
    OVERLAPPED whole{};
    if (!::LockFileEx(impl_->handle, LOCKFILE_EXCLUSIVE_LOCK, 0, kWholeLow, kWholeHigh, &whole))
        return impl_->fail(::GetLastError());
    return 0;
}

void AppendFile::unlock()
{
    OVERLAPPED whole{};
    ::UnlockFileEx(impl_->handle, 0, kWholeLow, kWholeHigh, &whole);
}

bool AppendFile::regular() const
{
    return impl_->regular;
}

int AppendFile::length(std::uint64_t& length)
{
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(impl_->handle, &size))
        return impl_->fail(::GetLastError());
    length = static_cast<std::uint64_t>(size.QuadPart);
    return 0;
}

int AppendFile::read_at(std::uint64_t offset, char* data, std::size_t size, std::size_t& got)
{
    got = 0;
    while (got < size) {
        OVERLAPPED at{};
        const std::uint64_t from = offset + got;
        at.Offset = static_cast<DWORD>(from);
        at.OffsetHigh = static_cast<DWORD>(from >> 32);
        DWORD n = 0;
        if (!::ReadFile(impl_->handle, data + got, static_cast<DWORD>(size - got), &n, &at)) {
            const DWORD code = ::GetLastError();
            if (code == ERROR_HANDLE_EOF)
                break;
            return impl_->fail(code);
        }
        if (n == 0)
            break;
        got += n;
    }
    return 0;
}

bool AppendFile::is_file_at(const std::string& path) const
{
    std::wstring other;
    return wide_from_utf8(path, other) == 0 && impl_->is_at(other, false);
}

int AppendFile::write_whole(const std::string& text)
{
    return impl_->write_all(text);
}

void AppendFile::cut_back(std::uint64_t length)
{
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(length);
    if (::SetFilePointerEx(impl_->handle, end, nullptr, FILE_BEGIN))
        ::SetEndOfFile(impl_->handle);
}

int AppendFile::last_error() const
{
    return impl_->error;
}

}  // namespace tovan
